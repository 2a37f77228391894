#pragma once
// The operations the main window offers, one row each: what the tool bar,
// the Operations menu and the shortcuts show, and how the operation's dialog
// is made. MainWindow builds its fifteen operation actions from this table
// and runs every one of them through the same code, so an operation is added
// or changed here and nowhere else.
//
//   for (const auto& row : operationActions()) { ... row.text, row.icon ... }
//
// An operation whose dialog does not exist yet has no dialog factory: its
// action is there and follows the document, but triggering it opens nothing.
// The rotations and the recipe need no dialog: they apply at once.

#include <QKeyCombination>

#include <vector>

#include "core/records/operation_type.h"
#include "ui/view/gl_scene.h"

class QWidget;
class operationBaseDlg;

struct _operation_action_row {
    // Makes the operation's dialog with the main window as parent, which
    // owns it.
    using dialog_factory = operationBaseDlg* (*)(QWidget* parent);

    vov::ui::common_types::_operation_type::e_operation_type type;
    // English text, translated in the context "MainWindow".
    const char* text;
    // The shortcut as translatable text; null when there is none.
    const char* shortcut;
    // A shortcut given as a key rather than as text (empty: none); with a
    // text shortcut too, it comes second.
    QKeyCombination key;
    // Base of the icon files: base + "24.png", base + "32_disabled.png", ...
    const char* icon;
    // Rows of one group are separated from the next group in the tool bar
    // and the Operations menu.
    int group;
    dialog_factory make_dialog;
    // The view tool the operation's dialog works with, chosen while the
    // dialog is up; the bright-point pipette stays off meanwhile. toolHand:
    // the dialog needs none.
    enumToolType view_tool = toolHand;
};

// The operations in tool-bar order.
const std::vector<_operation_action_row>& operationActions();

// The view tool of the operation's row; toolHand for an operation without
// a row or without a tool.
enumToolType operationViewTool(vov::ui::common_types::_operation_type::e_operation_type type);
