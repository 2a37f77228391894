/*
 * Puts the editor window together from helper objects and passes its slots on to them. The
 * constructor makes the _edited_document, the view and status bar in setupUi, the layout and
 * chrome, and then the helpers for files, history, clipboard, merges, batches, opening and display
 * rendering. Each helper gets a lambda over runTask, so its tasks go through the one progress
 * dialog and report errors the same way. Opening, merging and pasting replace the document in one
 * order: the new state is obtained first, then discardDocument runs, then the state is pushed and
 * the title, menus and view are refreshed. operationDialogHosting hosts the operation dialogs, and
 * the enabled actions are recomputed from whether one is visible.
 */
#include "ui/window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSettings>
#include <QShortcut>
#include <QToolBar>

#include <exception>

#include "core/batch/batch_recipe_service.h"
#include "core/recipes/recipe_folder.h"
#include "core/facade/doraravovoz.h"
#include "core/document/edited_document.h"
#include "core/document/freed_memory.h"
#include "core/document/historic_image.h"
#include "core/merge/merge_hdr_operation.h"
#include "core/facade/progress_reporter.h"
#include "core/document/undo_redo_manager.h"
#include "ui/batch/batch_runs.h"
#include "ui/window/c_meta_data.h"
#include "ui/view/c_scene_widget.h"
#include "ui/window/clipboard_exchange.h"
#include "ui/window/display_rendering.h"
#include "ui/window/document_files.h"
#include "ui/window/document_opening.h"
#include "ui/application/editor_art.h"
#include "ui/view/gl_scene.h"
#include "ui/merge/hdr_merge_run.h"
#include "ui/services/help_pages.h"
#include "ui/window/history_steps.h"
#include "ui/window/main_window_prompts.h"
#include "ui/operations/operation_actions.h"
#include "ui/operations/operation_dialog_factory.h"
#include "ui/operations/operation_dialog_host.h"
#include "ui/window/operation_dialog_hosting.h"
#include "ui/view/tools/pipette_radius.h"
#include "ui/window/pipette_tools.h"
#include "ui/dialogs/progress_reporter_dialog.h"
#include "ui/window/recent_files_images.h"
#include "ui/recipes/recent_recipe.h"
#include "ui/operations/geometry/rotate_ccw_operation.h"
#include "ui/operations/geometry/rotate_cw_operation.h"
#include "ui/window/theme_menu.h"
#include "ui/status_bar/u_status_bar.h"
#include "ui/history/undo_redo_menu.h"
#include "ui/services/update_check.h"
#include "ui/services/url_opener.h"
#include "ui/view/view_background.h"
#include "ui/window/window_key_filter.h"
#include "ui/window/window_layout.h"
#include "vivirovar/internal_image.h"

using vov::ui::common_types::e_wb_type;
using e_type = vov::ui::common_types::_operation_type;
using A = _window_action;

// Order matters here. The recent lists and the undo and theme menus exist before setupUi, which
// hands them to the chrome. The layout needs the view, status bar and chrome that setupUi made.
// createOperationHost needs m_progress.
MainWindow::MainWindow(QWidget* parent)
    : CustomMainWindow(parent, Qt::WindowFlags()), m_document(std::make_unique<_edited_document>()) {
    initEditorArt();
    // Emitting isImageLoaded also calls setIsImageLoaded on this window.
    connect(this, &MainWindow::isImageLoaded, this, &MainWindow::setIsImageLoaded);
    m_recent_files = new _recent_files_images(this, 10, "Recent Files/recentFileList");
    m_recent_recipe = new _recent_recipe(this, 10, _recipe_folder::kRecentListKey);
    connect(m_recent_recipe, &_recent_recipe::recipeChanged, this, &MainWindow::recipeChanged);
    setAttribute(Qt::WA_MouseTracking);
    m_undo_redo_menu = new undo_redo_menu(this);
    m_theme_menu = new themeMenu(this);

    setupUi(this);
    setMinimumSize(640, 480);

    m_layout = std::make_unique<windowLayout>(*this, *m_view, *m_status_bar, *m_chrome);
    m_layout->restore();

    m_progress = new _progress_reporter_dialog(this, tr("Loading image"));
    // run shows the progress bar; runQuietly below runs tasks the same way without it.
    const auto run = [this](_progress_task* task, const QString& label) { return runTask(task, label, true); };
    const auto tell = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        messageBox(icon, title, text);
    };
    m_merges = std::make_unique<hdrMergeRun>(*m_document, *m_undo_redo_menu, run);
    m_urls = &urlOpener::standard();
    m_updates = new _update_check(this, *m_urls);
    QAction* checkUpdates = action(_window_action::CheckUpdates);
    connect(checkUpdates, &QAction::triggered, m_updates, [this] { m_updates->check(); });
    // The checker's isUpdateCheck signal decides whether the check action is enabled.
    connect(m_updates, &_update_check::isUpdateCheck, checkUpdates, &QAction::setEnabled);
    m_files = std::make_unique<documentFiles>(*m_document, *this, run,
                                              [this](const QString& path) {
                                                  setCurrentFile(path, true);
                                                  // A VAV save adds this opening's history entry.
                                                  if (_historic_image* saved = currentImage()) updateMetadata(*saved);
                                              });
    const auto runQuietly = [this](_progress_task* task, const QString& label) { return runTask(task, label, false); };
    m_history = std::make_unique<historySteps>(*m_document, *m_undo_redo_menu, runQuietly);
    m_clipboard = std::make_unique<clipboardExchange>(runQuietly);
    // Batch tasks go through showTask rather than runTask, so runTask's error box is not used for
    // them.
    m_batches = std::make_unique<batchRuns>(
        *this, [this](_progress_task* task, const QString& label) { showTask(task, label, true); }, tell);
    registerQueryTypes();
    createOperationHost();

    m_opening = std::make_unique<documentOpening>(
        *this, documentOpening::windowSide{
                   [this](const QString& path, e_wb_type wb) { openImage(path, wb); },
                   [this] { return mayCloseDocument(); }, tell,
                   [this](_progress_task* task, const QString& label, const QString& failing) {
                       return runTask(task, label, true, failing);
                   }});
    setAcceptDrops(true);
    m_chrome->showUndoRedoTips(m_document->undoManager());
    // The filter acts through these callbacks: a temporary hand tool, restoring the tool, leaving
    // full screen, and asking whether the pointer is over the view.
    m_keys = new windowKeyFilter({[this] { m_view->setTemporaryTool(toolHand); },
                                  [this] { m_view->restoreTool(); },
                                  [this] { setFullScreen(false); },
                                  [this] { return m_view->underPointer(); }},
                                 this);
    // The filter is installed on the whole application, so it sees key events meant for any
    // widget.
    qApp->installEventFilter(m_keys);
}

// The listed objects are freed here in this order, before the remaining member destructors and
// Qt's deletion of children; each raw pointer is nulled after its delete.
MainWindow::~MainWindow() {
    // First: the keys must not reach the view while it goes.
    delete m_keys;
    m_keys = nullptr;
    delete m_theme_menu;
    m_theme_menu = nullptr;
    delete m_recent_files;
    m_recent_files = nullptr;
    delete m_progress;
    m_progress = nullptr;
    m_document.reset();
    m_merges.reset();
    m_chrome.reset();
    delete m_view;
    m_view = nullptr;
    delete m_scene_widget;
    m_scene_widget = nullptr;
}

// ---- construction -------------------------------------------------------

void MainWindow::setupUi(QMainWindow* window) {
    if (window->objectName().isEmpty()) window->setObjectName("MainWindow");
    window->setAcceptDrops(true);
    window->setWindowIcon(QIcon(":images/res/editor.png"));

    m_scene_widget = new cSceneWidget(this, Qt::WindowFlags());
    m_view = new glScene(m_scene_widget);
    m_scene_widget->setScene(m_view);
    m_view->setTool(enumToolType(0));
    setCentralWidget(m_scene_widget);

    m_status_bar = new UStatusBar(this);
    m_status_bar->setObjectName("statusbar");
    setStatusBar(m_status_bar);
    // The pipettes ask for the visible dialog only when needed, because the operation host is made
    // only after setupUi.
    m_pipettes = std::make_unique<pipetteTools>(*m_view, *m_status_bar, [this] { return operationDialog(); });
    connect(m_view, &glScene::mouseWheel, m_status_bar, &UStatusBar::imageMouseWheel);
    connect(m_view, &glScene::mouseLeftButtonClick, this, &MainWindow::clickLeftMouse);
    connect(m_view, &glScene::mouseDoubleClick, this, &MainWindow::mouseDoubleClickOnImage);
    connect(m_status_bar, &UStatusBar::displayBrightnessChanged, this, &MainWindow::displayBrightnessChanged);
    connect(m_status_bar, &UStatusBar::colorspaceChanged, this, &MainWindow::colorspaceChanged);
    connect(m_status_bar, &UStatusBar::setCurrentPipetteTool, this, &MainWindow::setCurrentPipetteTool);

    // The chrome is handed the recent lists and the menus that were created before setupUi.
    m_chrome = std::make_unique<windowChrome>(*this, *m_view, *m_status_bar, *m_recent_files, *m_recent_recipe,
                                              *m_theme_menu, *m_undo_redo_menu);
    m_recent_recipe->updateRecentFileActions();
    connect(menuBar(), &QMenuBar::hovered, this, &MainWindow::menuHovered);
    // Hovering the menu bar or triggering a toolbar action recomputes which actions are enabled.
    connect(operationsToolBar(), &QToolBar::actionTriggered, this, &MainWindow::menuHovered);
    // The window starts untitled and unmodified.
    setFileModified(QString(), false, true);
    // Connects this window's on_<name>_<signal> slots to children with matching object names.
    QMetaObject::connectSlotsByName(window);
}

// Looks the row up in operationActions. Rotations and the recipe run at once as history steps;
// every other type opens its dialog through the host with the matching action from
// operationActionList.
void MainWindow::runOperation(int row) {
    const _operation_action_row& entry = operationActions()[size_t(row)];
    if (!m_image_loaded) return;
    switch (entry.type) {
    case e_type::OT_ROTATE_CW:
        _rotate_cw_slot();
        return;
    case e_type::OT_ROTATE_CCW:
        _rotate_ccw_slot();
        return;
    case e_type::OT_RECIPE:
        _recipe_slot();
        return;
    default:
        break;
    }
    // One dialog at a time; an operation whose dialog the editor does not
    // have yet does nothing.
    if (operationDialog()) return;
    m_hosting->host(operationDialogFactory::current().create(entry.type, this), operationActionList()[size_t(row)]);
}

// ---- view settings ------------------------------------------------------

QDockWidget* MainWindow::metadataDock() const { return m_layout->metadataDock(); }

void MainWindow::triggeredShowStatusBar(bool on) { m_layout->showStatusBar(on); }

void MainWindow::actionDisplayBrightnessSliderChanged(bool on) { m_layout->showBrightnessSlider(on); }

void MainWindow::actionZoomSliderChanged(bool on) { m_layout->showZoomSlider(on); }

// This only remembers the choice; the layout is not changed here.
void MainWindow::triggeredOperations(bool on) { windowLayout::rememberOperationsShown(on); }

void MainWindow::actionUseLargeIconsChanged(bool on) { m_layout->useLargeIcons(on); }

void MainWindow::startUpDlgStateChanged(bool on) { m_layout->showStartUpDialog(on); }

void MainWindow::toggleActionShowMetadata(bool on) { m_layout->metadataShown(on); }

// The checked state the action passes is ignored, and the layout flips the panel itself.
void MainWindow::triggeredActionShowMetadata(bool) { m_layout->toggleMetadata(); }

void MainWindow::updateMetadata(const _historic_image& image) {
    if (cMetaData* panel = m_layout->metadataPanel()) panel->load(image);
}

// ---- queries ------------------------------------------------------------

_historic_image* MainWindow::currentImage() const { return m_document ? m_document->current() : nullptr; }

_undo_redo_manager* MainWindow::undoManager() const { return m_document->undoManager(); }

const QString& MainWindow::currentFileName() const { return m_document->currentFileName(); }

const QString& MainWindow::savedFileName() const { return m_document->savedFileName(); }

bool MainWindow::isModified() const { return m_document->isModified(); }

const vov::configuration::_config_params& MainWindow::saveParameters() const {
    return m_document->saveParameters();
}

_meta_collection MainWindow::getOperationsHistory() { return m_document->operationsHistory(); }

// Both sizes come from the shown RGB rendering of the current state; that rendering is null when
// there is no state.
QVariantMap MainWindow::getImageWidthHeight() {
    const _bitmap_image_rgb32* shown = _historic_image::get_rgb_image(currentImage());
    return {{"width", uint(_bitmap_image_rgb32::width(shown))},
            {"height", uint(_bitmap_image_rgb32::height(shown))}};
}

// The host's current image, which can differ from the document's committed state
// (getOriginalImage) while a dialog shows its result.
_historic_image* MainWindow::getCurrentImage() { return m_hosting->host().getCurrentImage(); }

_historic_image* MainWindow::getOriginalImage() { return currentImage(); }

float MainWindow::getImageB0() {
    const auto* image = _historic_image::get_internal_image(currentImage());
    return image ? image->get_B0() : 0.f;
}

// The pipette radius follows the view's zoom scale.
int MainWindow::getPixelRadius() { return pipetteRadius(m_view->getScale()); }

float MainWindow::getExposure() { return m_status_bar->getExposureValue(); }

QStringList MainWindow::getCurrentHistory() { return m_document->recipes(); }

// Undo and redo are signalled as false when m_document is null.
void MainWindow::updateUndoRedo() {
    const _undo_redo_manager* undo = m_document ? m_document->undoManager() : nullptr;
    emit isRedoEnabled(undo && undo->can_redo());
    emit isUndoEnabled(undo && undo->can_undo());
    m_chrome->showUndoRedoTips(undo);
}

// ---- the document -------------------------------------------------------

void MainWindow::messageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    // Nothing after the user stopped a task: the stop was the answer.
    if (_progress_reporter::get()->is_aborted()) return;
    _main_window_prompts::current().tell(this, icon, title, text);
}

void MainWindow::openImage() {
    QString path;
    e_wb_type wb = vov::ui::common_types::WB_DEFAULT;
    // WB_DEFAULT stays unless the dialog picks a type.
    if (m_files->chooseToOpen(path, wb)) openImage(path, wb);
}

void MainWindow::_open_recent_file_slot() {
    // The recent-file action carries its path in data().
    if (auto* action = qobject_cast<QAction*>(sender())) openImageWithWBOptions(action->data().toString());
}

void MainWindow::openImageWithWBOptions(const QString& path) { m_opening->openWithWBOptions(path); }

void MainWindow::openImage(const QString& path, e_wb_type wb) {
    _historic_image* loaded = nullptr;
    // The document in the window goes only once the file has been read.
    if (!m_opening->load(path, wb, loaded)) return;
    discardDocument();
    try {
        m_document->pushState(loaded);
        _historic_image* state = currentImage();
        const auto showOpened = [&] {
            if (!state || !state->get_rgb_image()) return;
            m_view->setImage(*state->get_rgb_image());
            m_view->setScale(1.f);
        };
        const bool manual = wb == vov::ui::common_types::WB_MANUAL;
        // An opening with manual white balance is not shown yet; the balancing dialog hosted below
        // takes over the view.
        if (!manual) showOpened();
        if (state) updateMetadata(*state);
        // An opened file has no saved name, so the first Save goes through Save As.
        m_document->setSavedFileName(QString());
        setFileModified(path, false, true);
        emit isImageLoaded(true);
        updateUndoRedo();
        // Without a dialog to balance it, the undeveloped preview is shown.
        if (manual && !m_hosting->hostManualWhiteBalance()) showOpened();
        m_document->restartHistory();
        // The fit value is computed for the new image before ZoomToFit is triggered with it.
        m_status_bar->setFitZoomValue(m_view->getZoomToFitValue());
        action(A::ZoomToFit)->trigger();
        // Sets the folder that chooseToOpen starts from next time.
        QSettings().setValue("Settings/lastOpenImgDir", QFileInfo(path).absolutePath());
    } catch (const std::exception&) {
        // The document is in place; what failed is only its presentation.
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) { documentOpening::dragEnter(*event); }

void MainWindow::dropEvent(QDropEvent* event) { m_opening->dropEvent(*event); }

void MainWindow::on_dropTimer() { m_opening->dropTimedOut(); }

void MainWindow::dropAction(QList<QUrl> urls) { m_opening->drop(urls); }

bool MainWindow::show(const QStringList& args) {
    QWidget::show();
    m_updates->automaticCheckForUpdate();
    // The welcome dialog may follow when there were no start-up files or the user kept the
    // document.
    if (!m_opening->start(args, 1)) m_opening->welcome();
    return true;
}

bool MainWindow::startWithArguments(QStringList args, int start) { return m_opening->start(args, start); }

bool MainWindow::finishExport(QStringList args) {
    // Like start-up arguments: the document is replaced only by a file that
    // was read or a merge that ended well, after the question it needs.
    return startWithArguments(args, 0);
}

bool MainWindow::save() { return m_files->save(); }

QString MainWindow::vavFileName(QString path) const { return documentFiles::vavFileName(path); }

bool MainWindow::saveAs() { return m_files->saveAs(); }

bool MainWindow::save(const QString& path) { return m_files->save(path); }

bool MainWindow::closeImage() {
    if (!mayCloseDocument()) return false;
    discardDocument();
    return true;
}

// A visible manual white-balance dialog changes the close question to whether to give up the
// balance.
bool MainWindow::mayCloseDocument() {
    const operationBaseDlg* dialog = operationDialog();
    return m_files->mayClose(dialog && dialog->getType() == e_type::OT_WHITE_BALANCE_MANUAL);
}

// Resets everything tied to a document: the history menu, title, view, metadata, enabled actions,
// exposure and status bar, the host's task and any dialog, then gives back freed memory. The
// converter's highlight is taken from the status bar after its exposure is reset, so the next
// document renders at the reset exposure.
void MainWindow::discardDocument() {
    m_document->close();
    m_undo_redo_menu->release();
    setCurrentFile(QString(), true);
    m_view->closeImage();
    m_view->update();
    if (cMetaData* panel = m_layout->metadataPanel()) panel->clear();
    emit isImageLoaded(false);
    updateUndoRedo();
    m_status_bar->resetExposure();
    m_status_bar->reset();
    m_hosting->host().task().release();
    _doraravovoz::instance()->getImageConverter()->set_highlight(m_status_bar->getExposureValue());
    m_view->setScale(1.f);
    closeOperationDlg();
    give_back_freed_memory();
}

// A declined close question keeps the window open, and the layout is saved only when the window
// does close.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closeImage()) {
        event->ignore();
        return;
    }
    m_layout->save();
    event->accept();
}

void MainWindow::setCurrentFile(const QString& path, bool addToRecent) {
    m_document->setCurrentFileName(path);
    if (path.isEmpty()) {
        setWindowTitle(QCoreApplication::applicationName());
        return;
    }
    // Example: the modified path /a/b.vav gives "[/a/b.vav *] - " followed by the application
    // name, since the args fill %1, %2 and %3 in that order.
    setWindowTitle(tr("[%1%3] - %2")
                       .arg(path)
                       .arg(QCoreApplication::applicationName())
                       .arg(m_document->isModified() ? QString(" *") : QString()));
    if (addToRecent && m_recent_files) m_recent_files->addRecentFile(path);
}

void MainWindow::showModified(bool addToRecent) { setCurrentFile(m_document->currentFileName(), addToRecent); }

void MainWindow::setModifiedFlag(bool modified, bool addToRecent) {
    m_document->setModified(modified);
    setCurrentFile(m_document->currentFileName(), addToRecent);
}

void MainWindow::setFileModified(const QString& path, bool modified, bool addToRecent) {
    m_document->setModified(modified);
    setCurrentFile(path, addToRecent);
}

// ---- undo and redo ------------------------------------------------------

void MainWindow::undo_to_position(int n) { stepHistory(historySteps::back, n); }

void MainWindow::redo_to_position(int n) { stepHistory(historySteps::forward, n); }

void MainWindow::stepHistory(int way, int n) {
    if (!m_history->step(historySteps::direction(way), n)) return;
    showState(currentImage());
    m_status_bar->updateWidthHeight();
    updateUndoRedo();
    // Re-applies the current scale to the new state's dimensions.
    m_view->setScale(m_view->getScale());
    // Back at the saved state, or away from it.
    showModified(false);
}

void MainWindow::themeChangeBackground() { m_view->setBackgroundColor(viewBackground(themeMenu::currentTheme())); }

// ---- operation dialogs --------------------------------------------------

void MainWindow::createOperationHost() {
    // The host needs the progress dialog, and the display renderer works on the states the host
    // shows.
    m_hosting = std::make_unique<operationDialogHosting>(*this, *m_document, *m_progress);
    m_display = std::make_unique<displayRendering>(
        *m_document, m_hosting->host(),
        [this](_progress_task* task, const QString& label, bool progress) { return runTask(task, label, progress); });
}

// Null until the host exists, so calls made during construction get no dialog.
operationBaseDlg* MainWindow::operationDialog() const { return m_hosting ? m_hosting->visibleDialog() : nullptr; }

void MainWindow::createOperationDlg(operationBaseDlg* dlg, QAction* from) { m_hosting->show(dlg, from); }

void MainWindow::closeOperationDlg() {
    if (m_hosting) m_hosting->close();
}

// Recomputes the chrome's enabled actions. Paste needs no visible dialog and an image on the
// clipboard, and the last flag is whether there is any history or undo. While a dialog is up, the
// undo and redo buttons are forced off.
void MainWindow::operationDlgVisible(bool visible) {
    const _undo_redo_manager* undo = m_document->undoManager();
    m_chrome->enableFor({visible, m_image_loaded, currentImage() != nullptr, !visible && m_clipboard->offersImage(),
                         undo->can_undo(), undo->can_redo(),
                         !m_document->operationsHistory().empty() || undo->can_undo()});
    if (!visible)
        updateUndoRedo();
    else
        m_chrome->enableUndoRedoButtons(false, false);
}

// The hovered action is ignored; only whether a dialog is visible matters.
void MainWindow::menuHovered(QAction*) { operationDlgVisible(operationDialog() != nullptr); }

void MainWindow::showState(_historic_image* state) {
    // A null state leaves the view's image as it is and only repaints.
    if (const _bitmap_image_rgb32* shown = _historic_image::get_rgb_image(state)) m_view->setImage(*shown);
    m_view->update();
}

void MainWindow::showTask(_progress_task* task, const QString& label, bool showProgress) {
    // The task is attached only while show runs and is detached afterwards, so the dialog keeps no
    // pointer to a task that may be a local.
    m_progress->set_task(task);
    m_progress->set_label(label);
    m_progress->show(showProgress, showProgress);
    m_progress->set_task(nullptr);
}

bool MainWindow::runTask(_progress_task* task, const QString& label, bool showProgress, const QString& failing) {
    showTask(task, label, showProgress);
    // An abort, by the task or the global reporter, is not treated as an error: no box is shown
    // and false is returned.
    if (task->is_aborted() || _progress_reporter::get()->is_aborted()) return false;
    if (task->hasError()) {
        // Example: a failing line such as Can't open the file "x": comes first, then a newline,
        // then the task's error.
        messageBox(QMessageBox::Critical, tr("Error"),
                   failing.isEmpty() ? task->getError() : failing + "\n" + task->getError());
        return false;
    }
    return true;
}

void MainWindow::operationTask(const _operation_ui& op) {
    m_status_bar->uncheckDisplayBrightness();
    _historic_image* state = currentImage();
    if (!state) return;
    _operation_task& task = m_hosting->host().task();
    // The host's shared task is reused and is cleared after its result is recorded, so the next
    // run starts empty.
    task.set_params(state, op, true);
    // A failed or aborted run, or one without a result, records nothing.
    if (!runTask(&task, op.get_name(), true) || !task.get_image()) return;
    m_history->record(task.get_image(), op);
    task.clear();
    updateUndoRedo();
    showState(currentImage());
    m_status_bar->updateWidthHeight();
    showModified(true);
}

void MainWindow::_rotate_cw_slot() {
    operationTask(rotateCwOperation().get_operations());
    // Re-applies the scale to the rotated dimensions.
    m_view->setScale(m_view->getScale());
}

void MainWindow::_rotate_ccw_slot() {
    operationTask(rotateCcwOperation().get_operations());
    m_view->setScale(m_view->getScale());
}

void MainWindow::_recipe_slot() {
    // Clears the global abort flag; a flag left from an earlier task would make messageBox stay
    // silent for this one.
    _progress_reporter::get()->reset();
    const auto* image = _historic_image::get_internal_image(getCurrentImage());
    if (!image) return;
    const _batch_recipe_service& recipes = _batch_recipe_service::current();
    try {
        // The recipe is built for the shown image's size from the service's default recipe, and
        // any exception becomes an error box.
        const _operation_ui op =
            recipes.recipe_operation(this, image->get_width(), image->get_height(), recipes.default_recipe());
        operationTask(op);
    } catch (const std::exception& e) {
        messageBox(QMessageBox::Critical, tr("Error"), QString::fromUtf8(e.what()));
    }
}

void MainWindow::_presets_slot() { _main_window_prompts::current().presets(this); }

void MainWindow::recipeChanged(const QString& path) { m_chrome->showRecipe(path); }

// ---- merge, batch, clipboard --------------------------------------------

void MainWindow::mergeImage() {
    // The document stays while the dialog is up; a merge result replaces it.
    if (mayCloseDocument()) _main_window_prompts::current().merge(this, QStringList(), QStringList());
}

void MainWindow::mergeImage(const mergeHDROperation& op) {
    // Batch merges leave the document alone and run through batchRuns.
    if (op.isBatchMerge()) {
        m_batches->merge(op);
        return;
    }

    // The document in the window goes only once the merge has its result.
    if (!m_merges->run(op)) return;
    discardDocument();
    m_merges->take(op);
    adoptNewDocument(op.getCustomFileName());
    // Hosted once the document is in place, so that the dialog leaves the
    // window's actions disabled.
    if (op.getWBType() != vov::ui::common_types::WB_MANUAL || !m_hosting->hostManualWhiteBalance())
        showState(getCurrentImage());
    action(A::ZoomToFit)->trigger();
    if (_historic_image* shown = getCurrentImage()) updateMetadata(*shown);
}

void MainWindow::adoptNewDocument(const QString& name) {
    updateUndoRedo();
    // Closing the last document left no saved state: the new one shows as
    // modified.
    setCurrentFile(name, false);
    // No saved name, so Save goes through Save As.
    m_document->setSavedFileName(QString());
    m_document->restartHistory();
    // Emitted last, once the title and history are in place.
    emit isImageLoaded(true);
}

void MainWindow::batchProcessing() { m_batches->process(); }

void MainWindow::_copy_slot() { m_clipboard->copy(currentImage()); }

void MainWindow::_paste_slot() {
    // The clipboard is checked before the close question, so nothing is asked when there is
    // nothing to paste.
    if (!m_clipboard->holdsImage() || !mayCloseDocument()) return;
    // The document in the window goes only once the pasted state exists.
    _historic_image* pasted = m_clipboard->paste();
    if (!pasted) return;
    discardDocument();
    m_document->pushState(pasted);
    showState(currentImage());
    m_view->setScale(1.f);
    // The pasted document is titled Undefined.
    adoptNewDocument(tr("Undefined"));
}

// ---- display exposure, monitor profile, pipettes ------------------------

void MainWindow::displayBrightnessChanged(float ev) { showRendered(m_display->changeExposure(ev)); }

void MainWindow::colorspaceChanged() { showRendered(m_display->changeMonitorProfile()); }

void MainWindow::showRendered(_historic_image* state) {
    if (!state) return;
    showState(state);
    // An open dialog is also told to refresh its own images.
    if (operationDialog()) emit updateImages();
}

void MainWindow::clickLeftMouse(QPoint p) {
    const _bitmap_image_rgb32* shown = _historic_image::get_rgb_image(getCurrentImage());
    // Clicks outside the shown image, or with a tool beyond the dialog pipettes, do nothing; for
    // example, on an image 100 pixels wide x must be 0 to 99.
    if (!shown || p.x() < 0 || p.y() < 0 || p.x() > shown->width() - 1 || p.y() > shown->height() - 1 ||
        currentTool() > toolDialogPipette9)
        return;
    if (isDialogPipette(currentTool())) {
        if (operationBaseDlg* dialog = operationDialog()) dialog->clickedPipette(p);
    } else if (currentTool() == toolBrightPointPipette) {
        // The computed bright-point exposure goes to the status bar, and the committed state is
        // redrawn.
        m_status_bar->setExposureValue(m_display->brightPointExposure(currentImage(), p, getPixelRadius()));
        showState(currentImage());
    }
}

void MainWindow::setCurrentPipetteTool(enumToolType tool, bool on) { m_pipettes->choose(tool, on); }

void MainWindow::resetTool() { m_pipettes->reset(); }

void MainWindow::toggle_bright_point_slot() { m_pipettes->toggleBrightPoint(); }

enumToolType MainWindow::currentTool() const { return m_pipettes->current(); }

// ---- full screen, context menus, help -----------------------------------

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // A right click on the window itself opens the window menu at the global pointer position.
    if (event->button() == Qt::RightButton) m_layout->windowMenu(event->globalPosition().toPoint());
}

void MainWindow::sceneMouseRightButtonClick(QPoint p) { m_layout->pictureMenu(p); }

void MainWindow::setFullScreen(bool on) { m_layout->setFullScreen(on); }

void MainWindow::triggeredFullScreen() { setFullScreen(!isFullScreen()); }

void MainWindow::mouseDoubleClickOnImage(QMouseEvent*) { setFullScreen(!isFullScreen()); }

void MainWindow::setVisibleComponent(bool visible) { m_layout->showParts(visible); }

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The status bar recomputes its fit zoom after the window changes size.
    m_status_bar->fitToZoom();
}

void MainWindow::setUrlOpener(urlOpener& opener) {
    m_urls = &opener;
    // The update checker gets the same opener, so its links open the same way.
    m_updates->setUrlOpener(opener);
}

void MainWindow::_visitHomepage_slot() { helpPages::visitHomepage(*m_urls, this); }

void MainWindow::_provideFeedback_slot() { helpPages::provideFeedback(*m_urls, this); }

void MainWindow::_about_slot() { _main_window_prompts::current().about(this, *m_urls); }

QShortcut* MainWindow::globalShortcut(const QKeySequence& sequence) {
    // An application-wide shortcut parented to this window; the caller connects it.
    return new QShortcut(sequence, this, nullptr, nullptr, Qt::ApplicationShortcut);
}
