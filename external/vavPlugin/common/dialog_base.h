#pragma once
// Base of the plug-in's dialogs drawn by the host from the plug-in's dialog
// resources. The dialog's user data is the object, so that the host's
// callbacks find it.

#include <string>

#include "PIUSuites.h"
#include "host_interface.h"

namespace vov::velmora::ui {

// The dialog classes' suites; they stay acquired until the plug-in is
// unloaded.
extern AutoSuite<ADMDialogSuite9> sADMDialog;
extern AutoSuite<ADMItemSuite10> sADMItem;
extern AutoSuite<ADMNotifierSuite1> sADMNotify;
extern AutoSuite<ADMBasicSuite8> sADMBasic;

class _dialog_base {
public:
    // Creates the dialog; _brxerror_logic "Assertion 'm_dialog'" when the
    // host creates none.
    _dialog_base(const std::string& name, int id, SPPluginRef plugin);
    _dialog_base(const _dialog_base&) = delete;
    _dialog_base& operator=(const _dialog_base&) = delete;
    virtual ~_dialog_base();

    // Shows the dialog modally; the item that ended it.
    virtual int modal();
    // Ends the modal loop as a cancel.
    virtual void close();

    ADMDialogRef get_dialog_ref() const { return m_dialog; }
    SPPluginRef get_plugin() const { return m_plugin; }
    // String 1 of the plug-in's string list id (at most 254 bytes).
    std::string get_resource_str(int id) const;

    static void _on_dialog_event(ADMDialogRef dialog, ADMNotifierRef notifier);
    // The object of the dialog that owns the item.
    static _dialog_base* get_dialog(ADMItemRef item);

protected:
    static constexpr int32 kCancelItem = 2;

private:
    SPPluginRef m_plugin;
    ADMDialogRef m_dialog;
};

}  // namespace vov::velmora::ui
