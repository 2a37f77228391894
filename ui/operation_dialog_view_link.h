#pragma once
// The links between a hosted operation dialog and the view: the view's
// tools that a dialog works with (crop rectangle, free-rotate line, noise
// square), the noise-elimination preview shown in the noise square, and
// where a dialog opens (at the button of the action that opened it, inside
// the screen).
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

// The dialog's top-left corner at the centre of the tool-bar button of
// `from`, pulled back where the dialog would pass the screen's right or
// bottom edge. Without an action (or a button for it) the button counts as
// an empty one at the tool bar's origin. A dialog that grows once shown is
// pulled back inside those edges again.
void placeOperationDialog(QWidget& dlg, const QToolBar& toolbar, QAction* from);
