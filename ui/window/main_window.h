#pragma once
// The editor's only top-level window. It keeps the one edited document
// (_edited_document: the image states with undo and redo, the file names,
// the save settings, the modified flag and the operations history) and
// shows it in the OpenGL view, with the menus, the operations tool bar, the
// status bar and the metadata dock around it. The dialogs, the merge and
// batch front ends and the recipes reach the document through document().
//
//   MainWindow window;
//   if (window.show(arguments)) app.exec();   // opens the files given, or welcomes
//
// Every edit passes through the window: an operation action makes the
// operation's dialog (operationDialogFactory), the window hosts it (one at
// a time) and its operationDialogHost computes previews and the result on
// the operation task and records the result as one undo step. Rotations
// and the Recipe action apply at once.
//
// The window is a shell over pieces that each hold one side of it: the
// chrome (windowChrome: actions, menus, tool bar), its layout and view
// settings (windowLayout), the file steps (documentFiles, documentOpening),
// undo and redo (historySteps), the hosted dialog (operationDialogHosting),
// the display rendering (displayRendering), the pipettes (pipetteTools), the
// HDR merge (hdrMergeRun), the clipboard (clipboardExchange) and the batch
// runs (batchRuns). Its slots and queries by name stay here and forward.
//
// Everything the window asks the user or shows in a window of its own goes
// through seams (_main_window_prompts, _file_dialog_seam,
// _wb_type_chooser_seam, operationDialogFactory, urlOpener) and every task
// through the progress dialog's modal runner, so the window runs without a
// person in front of it.

#include <QDockWidget>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <vector>

#include "core/document/wb_type.h"
#include "ui/window/custom_main_window.h"
#include "ui/view/gl_scene.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui/dialogs/query_types.h"
#include "ui/window/window_actions.h"
#include "ui/window/window_chrome.h"
#include "vivirovar/config_params.h"
#include "vivirovar/meta_collection.h"

class QAction;
class QShortcut;
class QToolBar;
class _edited_document;
class _historic_image;
class _progress_reporter_dialog;
class _progress_task;
class _recent_files_images;
class _recent_recipe;
class _undo_redo_manager;
class batchRuns;
class clipboardExchange;
class historySteps;
class cPopupMenu;
class pipetteTools;
class documentFiles;
class documentOpening;
class displayRendering;
class cSceneWidget;
class glScene;
class mergeHDROperation;
class hdrMergeRun;
class operationDialogHosting;
class themeMenu;
class urlOpener;
class _update_check;
class windowKeyFilter;
class windowLayout;
class undo_redo_menu;
class UStatusBar;

class MainWindow : public CustomMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Makes the window visible and handles the start-up arguments (index 0
    // is the program): one file is opened, several go to the merge dialog,
    // none shows the welcome dialog while "Settings/showStartUpDialog" holds.
    bool show(const QStringList& args);
    using CustomMainWindow::show;

    void openImage(const QString& path, vov::ui::common_types::e_wb_type wb);
    void openImageWithWBOptions(const QString& path);
    void dropAction(QList<QUrl> urls);
    bool save(const QString& path);
    QString vavFileName(QString path) const;
    void setCurrentFile(const QString& path, bool addToRecent);
    // Shows in the title whether the document differs from its file, after
    // an edit, an undo or a redo; the file joins the recent ones when asked.
    void showModified(bool addToRecent);
    void setModifiedFlag(bool modified, bool addToRecent);
    void setFileModified(const QString& path, bool modified, bool addToRecent);
    void messageBox(QMessageBox::Icon icon, const QString& title, const QString& text);
    void updateMetadata(const _historic_image& image);

    // Hosts an operation dialog (made with the window as parent): wires its
    // requests, disables the rest of the window, places it at the centre of
    // the button of `from` (when given) inside the screen and shows it.
    void createOperationDlg(operationBaseDlg* dlg, QAction* from = nullptr);
    // Closes the hosted dialog, when there is one.
    void closeOperationDlg();
    // The hosted dialog while it is up; null otherwise.
    operationBaseDlg* operationDialog() const;
    undo_redo_menu* undoRedoMenu() const { return m_undo_redo_menu; }
    cPopupMenu* popupMenu() const { return m_chrome->popupMenu(); }
    // Applies an operation without a dialog, as one undo step.
    void operationTask(const _operation_ui& op);
    // Shows the state's display image in the view.
    void showState(_historic_image* state);
    void setFullScreen(bool on);
    // A new application-wide shortcut for the sequence on this window.
    QShortcut* globalShortcut(const QKeySequence& sequence);
    enumToolType currentTool() const;
    // Where the Help menu's web pages open; the desktop's browser unless a
    // test puts its own opener in.
    void setUrlOpener(urlOpener& opener);
    // The update check of Help > Check for updates... and of the first show.
    _update_check* updateCheck() const { return m_updates; }

    // Parts of the window, for the menus and views that work with it.
    QToolBar* operationsToolBar() const { return m_chrome->toolBar(); }
    UStatusBar* uStatusBar() const { return m_status_bar; }
    QDockWidget* metadataDock() const;
    glScene* view() const { return m_view; }
    const std::vector<QAction*>& operationActionList() const { return m_chrome->operationActionList(); }
    QAction* action(_window_action id) const { return m_chrome->action(id); }
    QAction* actionSave() const { return action(_window_action::Save); }
    QAction* actionSaveAs() const { return action(_window_action::SaveAs); }
    QAction* actionClose() const { return action(_window_action::Close); }
    QAction* actionOpen() const { return action(_window_action::Open); }
    QAction* actionZoomIn() const { return action(_window_action::ZoomIn); }
    _recent_files_images* recentFiles() const { return m_recent_files; }
    _recent_recipe* recentRecipes() const { return m_recent_recipe; }
    _progress_reporter_dialog* progressDialog() const { return m_progress; }
    // The edited document, and the parts of it the window's users ask for.
    _edited_document& document() const { return *m_document; }
    _undo_redo_manager* undoManager() const;
    const QString& currentFileName() const;
    const QString& savedFileName() const;
    bool isModified() const;
    const vov::configuration::_config_params& saveParameters() const;

signals:
    void isImageLoaded(bool loaded);
    void isUndoEnabled(bool enabled);
    void isRedoEnabled(bool enabled);
    // After a re-render while a dialog is visible, so that it refreshes its
    // own pictures.
    void updateImages();

public slots:
    void openImage();
    bool startWithArguments(QStringList args, int start = 0);
    bool finishExport(QStringList args);
    bool save();
    bool saveAs();
    bool closeImage();
    void setIsImageLoaded(bool loaded) { m_image_loaded = loaded; }
    void _open_recent_file_slot();
    void on_dropTimer();
    void runOperation(int row);
    void updateUndoRedo();
    void undo_to_position(int n = 1);
    void redo_to_position(int n = 1);
    void themeChangeBackground();

    // Operations without a dialog.
    void _rotate_cw_slot();
    void _rotate_ccw_slot();
    void _recipe_slot();
    void _presets_slot();
    void recipeChanged(const QString& path);
    // Enables or disables everything but the hosted dialog.
    void operationDlgVisible(bool visible);
    void menuHovered(QAction* action);

    // Merge, batch, clipboard. The merge dialog comes after the question
    // whether the document may go, which stays until a merge result replaces
    // it; a batch merge leaves it alone.
    void mergeImage();
    void mergeImage(const mergeHDROperation& op);
    void showBatchOptions() {}
    void batchProcessing();
    void _copy_slot();
    void _paste_slot();

    // Display exposure, monitor profile and the pipettes over the view.
    void displayBrightnessChanged(float ev);
    void colorspaceChanged();
    void clickLeftMouse(QPoint p);
    void setCurrentPipetteTool(enumToolType tool, bool on);
    void resetTool();
    void toggle_bright_point_slot();

    // Full screen, context menus and help.
    void sceneMouseRightButtonClick(QPoint p);
    void triggeredFullScreen();
    void mouseDoubleClickOnImage(QMouseEvent* event);
    void setVisibleComponent(bool visible);
    void _visitHomepage_slot();
    void _provideFeedback_slot();
    void _about_slot();
    void updateDialogStyle() {}

    void triggeredShowStatusBar(bool on = false);
    void actionDisplayBrightnessSliderChanged(bool on);
    void actionZoomSliderChanged(bool on);
    void triggeredOperations(bool on = false);
    void actionUseLargeIconsChanged(bool on);
    void startUpDlgStateChanged(bool on);
    void toggleActionShowMetadata(bool on = false);
    void triggeredActionShowMetadata(bool on = false);

    // Queries of the operation dialogs and the status bar, called by name.
    QVariantMap getImageWidthHeight();
    QStringList getCurrentHistory();
    _meta_collection getOperationsHistory();
    // The image the user sees: a visible dialog's preview, else the current
    // state; null without a document.
    _historic_image* getCurrentImage();
    // The undo manager's current state (null without a document).
    _historic_image* getOriginalImage();
    float getImageB0();
    int getPixelRadius();
    float getExposure();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUi(QMainWindow* window);
    void createOperationHost();
    // Shows a state rendered anew; a hosted dialog refreshes its pictures.
    void showRendered(_historic_image* state);
    // Starts a new document from an image state that was not opened from a
    // file (a merge, a paste): unsaved, under the given name.
    void adoptNewDocument(const QString& name);
    _historic_image* currentImage() const;
    void stepHistory(int way, int n);
    // Runs the task behind the progress dialog and returns once it has ended.
    void showTask(_progress_task* task, const QString& label, bool showProgress);
    // The same; false after an abort or a failure (the failure reported under
    // "Error", after the line `failing` when there is one).
    bool runTask(_progress_task* task, const QString& label, bool showProgress,
                 const QString& failing = QString());
    // Whether the document may go: the user is asked when it is modified, or
    // whether to give up a manual white balance in progress.
    bool mayCloseDocument();
    // Closes the document without asking: empty window, view and panels.
    void discardDocument();

    UStatusBar* m_status_bar = nullptr;
    undo_redo_menu* m_undo_redo_menu = nullptr;
    themeMenu* m_theme_menu = nullptr;
    glScene* m_view = nullptr;
    cSceneWidget* m_scene_widget = nullptr;
    _recent_files_images* m_recent_files = nullptr;
    _recent_recipe* m_recent_recipe = nullptr;  // a child of the window
    _progress_reporter_dialog* m_progress = nullptr;
    std::unique_ptr<windowChrome> m_chrome;
    std::unique_ptr<windowLayout> m_layout;
    std::unique_ptr<_edited_document> m_document;
    std::unique_ptr<documentFiles> m_files;
    std::unique_ptr<documentOpening> m_opening;
    std::unique_ptr<batchRuns> m_batches;
    std::unique_ptr<historySteps> m_history;
    std::unique_ptr<displayRendering> m_display;
    std::unique_ptr<clipboardExchange> m_clipboard;
    bool m_image_loaded = false;
    std::unique_ptr<operationDialogHosting> m_hosting;
    std::unique_ptr<hdrMergeRun> m_merges;
    windowKeyFilter* m_keys = nullptr;
    urlOpener* m_urls = nullptr;
    _update_check* m_updates = nullptr;
    std::unique_ptr<pipetteTools> m_pipettes;
};
