#pragma once
// The links between a hosted operation dialog and the view: the view's
// tools that a dialog works with (crop rectangle, free-rotate line, noise
// square), the noise-elimination preview shown in the noise square, and
// where a dialog opens (beside the button of the action that opened it,
// inside the screen).
//
//   linkHostToView(*host, *view);            // once, when the host is made
//   linkDialogToView(*dlg, *view);           // for each hosted dialog
//   placeOperationDialog(*dlg, *toolbar, from);

class QAction;
class QObject;
class QToolBar;
class QWidget;
class glScene;
class operationBaseDlg;
class operationDialogHost;

// True when the object's class has the method of this signature.
bool hasMethod(const QObject* object, const char* signature);

// The host's view-side requests: the tool reset, the refit, the noise
// preview in the noise square, and a noise preview restricted to that square.
void linkHostToView(operationDialogHost& host, glScene& view);

// Hands the crop tool to a crop dialog that takes it.
void giveToolsTo(operationBaseDlg& dlg, glScene& view);

// Connects the view's tool of the dialog's operation with the dialog, each
// way the two have it.
void linkDialogToView(operationBaseDlg& dlg, glScene& view);

// The dialog opens beside the tool bar, level with the button of `from`
// (to the right of a tool bar at the window's left, below one at its top,
// and so on), covering neither; without a button for the action, level
// with the tool bar's start, or at the window's central area when the tool
// bar is hidden. Its whole frame stays on the screen that holds the
// window, pulled back from the edges it would pass; a dialog that grows
// once shown is pulled back inside them again.
void placeOperationDialog(QWidget& dlg, const QToolBar& toolbar, QAction* from);
