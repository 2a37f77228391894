#pragma once
// Makes the dialog of an operation, as a replaceable service. The main
// window asks it for the dialog of an operation action and for the manual
// white-balance dialog of a camera raw file, and hosts what it gets.
//
//   operationBaseDlg* dlg = operationDialogFactory::current().create(type, window);
//
// The standard factory makes the dialogs the operations table names, and the
// manual white-balance dialog; for an operation whose dialog the editor does
// not have yet it gives null. Tests
// install a factory of stand-in dialogs:
//
//   operationDialogFactory::install(&standIns);   // not owned
//   operationDialogFactory::install(nullptr);     // the standard one again

#include "core/records/operation_type.h"

class QWidget;
class operationBaseDlg;

class operationDialogFactory {
public:
    using e_operation_type = vov::ui::common_types::_operation_type::e_operation_type;

    virtual ~operationDialogFactory();

    // A new dialog with `parent` as its Qt parent, or null.
    virtual operationBaseDlg* create(e_operation_type type, QWidget* parent) const;

    static const operationDialogFactory& current();
    static void install(const operationDialogFactory* factory);
};
