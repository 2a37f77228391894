#pragma once
// The main window's hosting of its one operation dialog: the host that
// computes the dialog's previews and result (operationDialogHost) wired to
// the window, its view, status bar and undo menu; and each dialog made
// ready, shown where its action's button is, and closed again.
//
//   operationDialogHosting hosting(window, document, progress);
//   hosting.host(dialog, action);         // the operation's action opened it
//   if (hosting.visibleDialog()) ...      // one at a time
//   hosting.close();

class MainWindow;
class QAction;
class _edited_document;
class _progress_reporter_dialog;
class operationBaseDlg;
class operationDialogHost;

class operationDialogHosting {
public:
    operationDialogHosting(MainWindow& window, _edited_document& document, _progress_reporter_dialog& progress);

    operationDialogHost& host() const { return *m_host; }
    // The hosted dialog while it is up; null otherwise.
    operationBaseDlg* visibleDialog() const;

    // Hosts the dialog of an operation's action: the view's tools it works
    // with, actual pixels for a noise elimination seen at less than full
    // size, and the view's tool of its operation. Nothing for a null dialog.
    void host(operationBaseDlg* dlg, QAction* from);
    // Hosts a dialog (made with the window as parent): wires its requests,
    // disables the rest of the window, places it at the centre of the button
    // of `from` (when given) inside the screen and shows it.
    void show(operationBaseDlg* dlg, QAction* from);
    // Hosts the manual white-balance dialog on the current state; false when
    // the editor has none.
    bool hostManualWhiteBalance();
    // Closes the hosted dialog, when there is one.
    void close();

private:
    MainWindow& m_window;
    operationDialogHost* m_host;  // the window's child
};
