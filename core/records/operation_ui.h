#pragma once
// One user operation: its type, the library steps that carry it out (applied
// first to last), the description shown in the undo history and a one-line
// recipe text with its settings. The base of every operation the dialogs,
// the merge and the recipes build; a copyable value (the step list is shared
// until written).
//
//   _operation_ui op(step, _operation_type::OT_TINT);
//   op.setRecipe(QString("Tint(%1%, %2°)").arg(20).arg(30));
//   op.get_description();    // "Tint", translated
//
// Operations that never call setRecipe (merge, manual white balance, dynamic
// range mapping) keep an empty description and recipe text.

#include <QList>
#include <QString>

#include "core/records/operation_lib.h"
#include "core/records/operation_type.h"

class _operation_ui {
public:
    using e_operation_type = vov::ui::common_types::_operation_type::e_operation_type;

    explicit _operation_ui(e_operation_type type);
    _operation_ui(const QList<_operation_lib>& steps, e_operation_type type);
    _operation_ui(const _operation_lib& step, e_operation_type type);
    virtual ~_operation_ui();

    e_operation_type get_type() const;
    QString get_description() const;
    QString getRecipe() const;

    // A copy: changes reach the operation only through set_operation_list.
    QList<_operation_lib> get_operation_list() const;
    void set_operation_list(const QList<_operation_lib>& steps);

    // The type's name translated in the context "MainWindow"; empty for a
    // type without a name.
    QString get_name() const;

    // Stores the recipe text and sets the description to get_name().
    void setRecipe(const QString& text);

protected:
    // Open to the operations built on this record, which fill their steps and
    // description themselves.
    QString m_description;
    QList<_operation_lib> m_steps;
    e_operation_type m_type;
    QString m_recipe;
};
