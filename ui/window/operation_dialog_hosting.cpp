/*
 * Wires an operationDialogHost, created as the main window's child, to that window. The host's
 * signals reach the window's image display, error box, undo menu and history, modified mark, tool
 * and display exposure. The host is also given callbacks to close the document and to build a
 * dynamic-range mapping operation. host() prepares an operation's dialog with the view's tools and
 * passes it to the window's createOperationDlg. show() wires a dialog's own signals, hands it to
 * the host, places it by its action's button and shows it.
 */
#include "ui/window/operation_dialog_hosting.h"

#include <QCoreApplication>

#include "core/operations/dynamic_range_mapping_operation.h"
#include "ui/view/gl_scene.h"
#include "ui/window/main_window.h"
#include "ui/operations/operation_actions.h"
#include "ui/operations/operation_dialog_factory.h"
#include "ui/operations/operation_dialog_host.h"
#include "ui/operations/operation_dialog_view_link.h"
#include "ui/view/tools/tool_noise.h"
#include "ui/status_bar/u_status_bar.h"
#include "ui/history/undo_redo_menu.h"

using e_type = vov::ui::common_types::_operation_type;

operationDialogHosting::operationDialogHosting(MainWindow& window, _edited_document& document,
                                               _progress_reporter_dialog& progress)
    : m_window(window), m_host(new operationDialogHost(progress, document, &window)) {
    // Fetched once; the lambdas capture the pointer by value and rely on the status bar outliving
    // the host's signals.
    UStatusBar* statusBar = window.uStatusBar();
    QObject::connect(m_host, &operationDialogHost::showImage, &window, &MainWindow::showState);
    QObject::connect(m_host, &operationDialogHost::errorOccurred, &window, [&window](const QString& text) {
        window.messageBox(QMessageBox::Critical, MainWindow::tr("Error"), text);
    });
    QObject::connect(m_host, &operationDialogHost::pushedToMenu, window.undoRedoMenu(),
                     &undo_redo_menu::push_to_menu);
    QObject::connect(m_host, &operationDialogHost::historyChanged, &window, &MainWindow::updateUndoRedo);
    // After a change to the document the window shows it modified, the status bar re-reads the
    // size (an operation may resize the image), and the tool returns to its default.
    QObject::connect(m_host, &operationDialogHost::documentChanged, &window, [&window, statusBar] {
        window.showModified(true);
        statusBar->updateWidthHeight();
        window.resetTool();
    });
    QObject::connect(m_host, &operationDialogHost::toolReset, &window, &MainWindow::resetTool);
    // The restored exposure goes to both the status bar and the window, so the two show the same
    // value.
    QObject::connect(m_host, &operationDialogHost::displayExposureRestored, &window, [&window, statusBar](float ev) {
        statusBar->setExposureValue(ev);
        window.displayBrightnessChanged(ev);
    });
    // The host can close the document through the window; closeImage()'s result is passed back.
    m_host->setCloseDocument([&window] { return window.closeImage(); });
    // The host names a mapping by its type, and gets the operation wrapped with the type it
    // reports.
    m_host->setMappingOperation([](int type) {
        const dynamicRangeMappingOperation mapping(type);
        return _operation_ui(mapping, mapping.get_type());
    });
    linkHostToView(*m_host, *window.view());
}

operationBaseDlg* operationDialogHosting::visibleDialog() const {
    operationBaseDlg* dialog = m_host->dialog();
    // A dialog that exists but is hidden counts as none.
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

void operationDialogHosting::host(operationBaseDlg* dlg, QAction* from) {
    if (!dlg) return;
    const auto type = dlg->getType();
    glScene& view = *m_window.view();
    giveToolsTo(*dlg, view);
    if (type == e_type::OT_NOISE_ELIMINATION) {
        // Below a scale of 1 the view is zoomed out, so Actual Pixels is triggered to show the
        // image 1:1.
        if (view.getScale() < 1.f) m_window.action(_window_action::ActualPixels)->trigger();
        // The dialog previews the square as it shows, before the square
        // becomes the view's tool below: centre it on this image first.
        view.getNoiseTool()->setImageDimensions(view.getImage().width(), view.getImage().height());
    }
    m_window.createOperationDlg(dlg, from);
    // Only an operation with a view tool other than the hand switches that tool on.
    if (const enumToolType tool = operationViewTool(type); tool != toolHand) m_window.setCurrentPipetteTool(tool, true);
}

bool operationDialogHosting::hostManualWhiteBalance() {
    // The factory may return null, in which case nothing is hosted and false is returned.
    operationBaseDlg* dlg = operationDialogFactory::current().create(e_type::OT_WHITE_BALANCE_MANUAL, &m_window);
    if (!dlg) return false;
    m_window.createOperationDlg(dlg);
    // setup() is called directly, and only when the dialog declares it, after the window has taken
    // the dialog.
    if (hasMethod(dlg, "setup()")) QMetaObject::invokeMethod(dlg, "setup", Qt::DirectConnection);
    return true;
}

void operationDialogHosting::show(operationBaseDlg* dlg, QAction* from) {
    // The window hosts one dialog at a time; a closed one goes away.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    m_window.operationDlgVisible(true);
    UStatusBar* statusBar = m_window.uStatusBar();
    // The status bar's display-brightness pipette is unchecked so that it does not compete with
    // the dialog's pipettes.
    statusBar->uncheckDisplayBrightness();

    QObject::connect(dlg, &operationBaseDlg::setCurrentPipetteTool, &m_window, &MainWindow::setCurrentPipetteTool);
    QObject::connect(dlg, &operationBaseDlg::operationDlgVisible, &m_window, &MainWindow::operationDlgVisible);
    QObject::connect(dlg, &operationBaseDlg::changeDisplayBrightness, statusBar,
                     &UStatusBar::changeDisplayBrightness);
    linkDialogToView(*dlg, *m_window.view());
    // The host takes the dialog before it is shown, so its first previews already go through the
    // host.
    m_host->adopt(dlg);
    placeOperationDialog(*dlg, *m_window.operationsToolBar(), from);
    dlg->show();
    // Pending events, including those caused by showing, are handled before the display exposure
    // is recorded.
    QCoreApplication::processEvents();
    m_host->rememberDisplayExposure();
    dlg->activateWindow();
}

void operationDialogHosting::close() { m_host->closeDialog(); }
