/*
 * Builds the editor's main window and runs the document's life around _undo_redo_manager. The
 * constructor and setupUi assemble the GL view, status bar, operations toolbar, actions, menus and
 * metadata dock, restoring their visibility and layout from QSettings; every toggle writes back to
 * the same keys. Open, save and undo/redo each run a task through the one shared progress dialog,
 * then refresh the view, the status bar and the undo_redo_menu stacks. isImageLoaded,
 * isUndoEnabled and isRedoEnabled enable the dependent actions. Messages, questions and file
 * dialogs go through the replaceable _main_window_prompts and seam objects.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>

#include <exception>

#include "core/doraravovoz.h"
#include "core/historic_image.h"
#include "core/history_ex.h"
#include "core/progress_reporter.h"
#include "core/progress_reporter_dialog.h"
#include "core/start_arguments.h"
#include "core/supported_file_formats.h"
#include "core/undo_redo_manager.h"
#include "task/image_loader_task.h"
#include "task/image_save_task.h"
#include "task/undoredo_task.h"
#include "ui/c_popup_menu.h"
#include "ui/c_scene_widget.h"
#include "ui/editor_art.h"
#include "ui/file_dialog_seam.h"
#include "ui/gl_scene.h"
#include "ui/main_window_prompts.h"
#include "ui/open_dialog_helper.h"
#include "ui/operation_actions.h"
#include "ui/progress_dialog.h"
#include "ui/recent_files_images.h"
#include "ui/theme_menu.h"
#include "ui/u_status_bar.h"
#include "ui/undo_redo_menu.h"
#include "ui/wb_type_chooser_seam.h"
#include "vivirovar/internal_image.h"

using vov::ui::common_types::e_wb_type;

namespace {

// Horizontal toolbars get 4-pixel margins above and below and a transparent border; vertical ones
// get no vertical margins.
const char* const kToolBarStyle =
    "QToolBar:horizontal {margin-top: 4px; margin-bottom: 4px; border-color: transparent; } "
    "QToolBar:vertical {margin-top: 0px; margin-bottom: 0px;}";

// The default folder for the open and save dialogs when no folder is stored in the settings yet.
QString picturesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

}  // namespace

// m_recent_files, m_undo_redo_menu and m_theme_menu must exist before setupUi, which hands the
// undo and redo buttons to the menu object and builds the recent-files and theme menus.
MainWindow::MainWindow(QWidget* parent) : CustomMainWindow(parent, Qt::WindowFlags()) {
    initEditorArt();
    connect(this, &MainWindow::isImageLoaded, this, &MainWindow::setIsImageLoaded);
    m_recent_files = new _recent_files_images(this, 10, "Recent Files/recentFileList");
    setAttribute(Qt::WA_MouseTracking);
    m_undo_redo_menu = new undo_redo_menu(this);
    m_theme_menu = new themeMenu(this);

    setupUi(this);
    setMinimumSize(640, 480);

    QSettings settings;
    // Runs after setupUi so the toolbar named "Operations" exists to receive its saved place.
    // Version 0 must match saveState(0) in closeEvent.
    restoreState(settings.value("Settings/state").toByteArray(), 0);
    restoreGeometry(settings.value("Settings/geometry").toByteArray());

    m_meta_dock = new QDockWidget(tr("Metadata"), this);
    m_meta_dock->setObjectName("Metadata");
    connect(m_meta_dock->toggleViewAction(), &QAction::toggled, this,
            &MainWindow::toggleActionShowMetadata);
    m_meta_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_meta_dock->setWidget(new QWidget(m_meta_dock));
    // The int of the dock area stored by closeEvent; 0, when nothing is stored, places the dock on
    // the right.
    const int area = settings.value("Settings/MetaDLG/visible/Area", 0).toInt();
    addDockWidget(area ? Qt::DockWidgetArea(area) : Qt::RightDockWidgetArea, m_meta_dock);
    restoreDockWidget(m_meta_dock);
    m_meta_dock->restoreGeometry(settings.value("Settings/MetaDLG/geometry").toByteArray());
    m_meta_dock->setVisible(settings.value("Settings/MetaDLG/visible", false).toBool());

    // One progress dialog serves loading, saving and undo/redo; each caller sets its own task and
    // label before showing it.
    m_progress = new _progress_reporter_dialog(this, tr("Loading image"));
    m_undo_manager = _undo_redo_manager::create();
    // One save task is reused for every save, with new parameters each time.
    m_save_task = new imageSaveTask();

    setAcceptDrops(true);
    // The timer is started by dropEvent and handled in on_dropTimer.
    connect(&m_drop_timer, &QTimer::timeout, this, &MainWindow::on_dropTimer);
}

MainWindow::~MainWindow() {
    delete m_theme_menu;
    m_theme_menu = nullptr;
    delete m_recent_files;
    m_recent_files = nullptr;
    delete m_progress;
    m_progress = nullptr;
    delete m_undo_manager;
    m_undo_manager = nullptr;
    delete m_save_task;
    m_save_task = nullptr;
    delete m_loader;
    m_loader = nullptr;
    // This menu was created without a parent, so nothing else deletes it.
    delete m_operations_menu;
    m_operations_menu = nullptr;
    delete m_popup;
    m_popup = nullptr;
    delete m_view;
    m_view = nullptr;
    delete m_scene_widget;
    m_scene_widget = nullptr;
}

// ---- construction -------------------------------------------------------

void MainWindow::setupUi(QMainWindow* window) {
    // The name is set only if empty, so connectSlotsByName at the end has a name to work with.
    if (window->objectName().isEmpty()) window->setObjectName("MainWindow");
    window->setAcceptDrops(true);
    window->setWindowIcon(QIcon(":images/res/editor.png"));

    m_scene_widget = new cSceneWidget(this, Qt::WindowFlags());
    m_view = new glScene(m_scene_widget);
    m_scene_widget->setScene(m_view);
    // Tool 0 is the view's starting tool.
    m_view->setTool(enumToolType(0));
    setCentralWidget(m_scene_widget);

    QSettings settings;
    m_status_bar = new UStatusBar(this);
    m_status_bar->setObjectName("statusbar");
    setStatusBar(m_status_bar);
    // The status bar and its sliders start from the same keys and defaults that the toggle actions
    // in createActions read, so the checks agree with what is shown.
    m_status_bar->setVisible(settings.value("Settings/Show StatusBar", true).toBool());
    m_status_bar->showDisplayBrightnessSlider(
        settings.value("Settings/Show Display Brightness Slider", true).toBool());
    m_status_bar->showZoomSlider(settings.value("Settings/Show Zoom Slider", true).toBool());
    connect(m_view, &glScene::mouseWheel, m_status_bar, &UStatusBar::imageMouseWheel);

    // The order matters: createActions uses m_status_bar, m_view and the buttons from
    // createToolbar, and createMenus uses the actions, including m_show_operations from the
    // toolbar.
    createToolbar(window);
    createActions();
    createMenus();

    m_toolbar->setVisible(settings.value("Settings/Show Operations", true).toBool());
    // Starts with no file: the title is the application name and nothing is modified.
    setFileModified(QString(), false, true);
    // Called last, so every named child already exists when slots are matched.
    QMetaObject::connectSlotsByName(window);
}

void MainWindow::createToolbar(QMainWindow* window) {
    m_toolbar = new QToolBar(tr("Operations"), window);
    m_toolbar->setObjectName(tr("Operations"));
    m_toolbar->setStyleSheet(kToolBarStyle);
    // The toolbar's own toggle action becomes the View menu entry; its triggered signal only
    // stores the choice in the settings.
    m_show_operations = m_toolbar->toggleViewAction();
    m_show_operations->setText(tr("&Operations"));
    m_show_operations->setStatusTip(tr("Show or hide operations"));
    connect(m_show_operations, &QAction::triggered, this, &MainWindow::triggeredOperations);
    window->addToolBar(Qt::LeftToolBarArea, m_toolbar);
    window->insertToolBarBreak(m_toolbar);

    // Both buttons start disabled and follow isUndoEnabled and isRedoEnabled.
    m_undo_button = createToolButtonMenu(tr("Undo"));
    m_redo_button = createToolButtonMenu(tr("Redo"));
    connect(this, &MainWindow::isUndoEnabled, m_undo_button, &QWidget::setEnabled);
    connect(this, &MainWindow::isRedoEnabled, m_redo_button, &QWidget::setEnabled);
    // Must run before addToolBarActions, which indexes m_operation_actions by row.
    createOperationActions();

    m_toolbar->addWidget(m_undo_button);
    m_toolbar->addWidget(m_redo_button);
    // The buttons get their drop-down lists here, after they exist and are in the toolbar.
    m_undo_redo_menu->create_undo_menu(m_undo_button);
    m_undo_redo_menu->create_redo_menu(m_redo_button);
    m_toolbar->addSeparator();
    addToolBarActions(m_toolbar);

    // The same actions appear both in the toolbar and in this menu.
    m_operations_menu = new QMenu(tr("Operations"));
    addToolBarActions(m_operations_menu);
}

QToolButton* MainWindow::createToolButtonMenu(const QString& statusTip) {
    auto* button = new QToolButton(this);
    button->setStatusTip(statusTip);
    // A split button: the main part emits clicked() for one step, and the arrow opens the menu
    // that drops down the step list.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setEnabled(false);
    return button;
}

void MainWindow::createOperationActions() {
    const auto& rows = operationActions();
    for (int row = 0; row < int(rows.size()); ++row)
        m_operation_actions.push_back(createOperationAction(row));
    setToolbarIconsSize();
    setMacOperationToolTip();
}

QAction* MainWindow::createOperationAction(int row) {
    const _operation_action_row& entry = operationActions()[size_t(row)];
    const QString text = tr(entry.text);
    auto* action = new QAction(text, this);
    action->setStatusTip(text);
    QList<QKeySequence> shortcuts;
    // The translated shortcut comes first and the table key second; the tooltip shows the first
    // one in portable text, as text + " (" + key + ")".
    if (entry.shortcut) shortcuts << QKeySequence(tr(entry.shortcut));
    if (entry.key.toCombined()) shortcuts << QKeySequence(entry.key);
    action->setShortcuts(shortcuts);
    if (!shortcuts.isEmpty())
        action->setToolTip(text + " (" + shortcuts.first().toString(QKeySequence::PortableText) + ")");
    // The row is captured by value, so each action runs its own table row.
    connect(action, &QAction::triggered, this, [this, row] { runOperation(row); });
    action->setEnabled(false);
    connect(this, &MainWindow::isImageLoaded, action, &QAction::setEnabled);
    // Added to the window as well, so the shortcut works while the toolbar is hidden.
    addAction(action);
    return action;
}

// The dialog is owned here and deleted once its exec() returns.
void MainWindow::runOperation(int row) {
    const _operation_action_row& entry = operationActions()[size_t(row)];
    // Operations whose dialog the editor does not have yet do nothing.
    if (!entry.make_dialog || !m_image_loaded) return;
    std::unique_ptr<QDialog> dialog(entry.make_dialog(this));
    if (dialog) dialog->exec();
}

void MainWindow::addSeparatorTo(QWidget* widget) {
    // Only these two exact class names get a separator; any other widget, including a subclass,
    // gets none.
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    if (name == "QMenu")
        static_cast<QMenu*>(widget)->addSeparator();
    else if (name == "QToolBar")
        static_cast<QToolBar*>(widget)->addSeparator();
}

void MainWindow::addToolBarActions(QWidget* widget) {
    const auto& rows = operationActions();
    for (size_t i = 0; i < rows.size(); ++i) {
        widget->addAction(m_operation_actions[i]);
        // A separator closes each group, the last included: with groups A, A, B there is one after
        // index 1 and one after index 2.
        if (i + 1 == rows.size() || rows[i + 1].group != rows[i].group) addSeparatorTo(widget);
    }
}

// Base and size name the files: ":/toolbar/res/undo" and 32 give ":/toolbar/res/undo32.png", with
// ":/toolbar/res/undo32_disabled.png" for the disabled look.
QIcon MainWindow::iconOf(const QString& base, int size) {
    QIcon icon(QString("%1%2.png").arg(base).arg(size));
    icon.addPixmap(QPixmap(QString("%1%2_disabled.png").arg(base).arg(size)), QIcon::Disabled,
                   QIcon::Off);
    return icon;
}

void MainWindow::setupIcon(QToolButton* button, const QString& base, int size) {
    button->setIcon(iconOf(base, size));
}

void MainWindow::setupIcon(QAction* action, const QString& base, int size) {
    action->setIcon(iconOf(base, size));
}

void MainWindow::setToolbarIconsSize() {
    // Large icons are 32 pixels and small ones 24; large is the default when nothing is stored.
    const int size = QSettings().value("Settings/Use Large Icons", true).toBool() ? 32 : 24;
    m_toolbar->setIconSize(QSize(size, size));
    setupIcon(m_undo_button, ":/toolbar/res/undo", size);
    setupIcon(m_redo_button, ":/toolbar/res/redo", size);
    const auto& rows = operationActions();
    // Bounded by both counts, so a table longer than the action list gets no icons past the list's
    // end.
    for (size_t i = 0; i < rows.size() && i < m_operation_actions.size(); ++i)
        setupIcon(m_operation_actions[i], QString::fromLatin1(rows[i].icon), size);
}

void MainWindow::setMacOperationToolTip() {
    // The key signs of the platform's own shortcut notation.
    using T = vov::ui::common_types::_operation_type;
    const auto& rows = operationActions();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Only these five operation types are changed. Their tooltips are rebuilt from the
        // translated shortcut alone in native text, replacing the portable form set in
        // createOperationAction.
        if (rows[i].type != T::OT_WHITE_BALANCE && rows[i].type != T::OT_COLOR_TUNING &&
            rows[i].type != T::OT_ROTATE_CCW && rows[i].type != T::OT_ROTATE_CW &&
            rows[i].type != T::OT_FREE_ROTATE)
            continue;
        const QKeySequence key(tr(rows[i].shortcut));
        m_operation_actions[i]->setToolTip(tr(rows[i].text) + " (" +
                                           key.toString(QKeySequence::NativeText) + ")");
    }
}

QAction* MainWindow::makeAction(const QString& text, const QKeySequence& shortcut,
                                const QString& tip, bool followsDocument) {
    auto* action = new QAction(text, this);
    // An empty sequence sets no shortcut.
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    action->setStatusTip(tip);
    // Document actions start disabled and then follow isImageLoaded. The rest stay enabled unless
    // the caller disables them.
    if (followsDocument) {
        action->setEnabled(false);
        connect(this, &MainWindow::isImageLoaded, action, &QAction::setEnabled);
    }
    return action;
}

void MainWindow::createActions() {
    QSettings settings;
    m_open = makeAction(tr("&Open..."), QKeySequence("Ctrl+O"), tr("Open existing image"), false);
    connect(m_open, &QAction::triggered, this, qOverload<>(&MainWindow::openImage));
    m_save = makeAction(tr("&Save"), QKeySequence("Ctrl+S"), tr("Save the image"), true);
    connect(m_save, &QAction::triggered, this, qOverload<>(&MainWindow::save));
    m_save_as = makeAction(tr("Save &As..."), QKeySequence("Ctrl+Shift+S"),
                           tr("Save the image with a new name"), true);
    connect(m_save_as, &QAction::triggered, this, &MainWindow::saveAs);
    m_close = makeAction(tr("&Close"), QKeySequence("Ctrl+W"), tr("Close the current image"), true);
    connect(m_close, &QAction::triggered, this, &MainWindow::closeImage);
    m_merge = makeAction(tr("Merge to &HDR..."), QKeySequence("H"), tr("Merge images to HDR"), false);
    m_batch = makeAction(tr("&Batch Processing..."), QKeySequence("Ctrl+B"), tr("Batch processing"),
                         false);
    // Added to the window so their shortcuts work from anywhere in it; exit is not added and has
    // no shortcut.
    for (QAction* action : {m_open, m_save, m_save_as, m_close, m_merge, m_batch}) addAction(action);
    m_exit = makeAction(tr("E&xit"), QKeySequence(), tr("Quit the application; prompt to save documents"),
                        false);
    // Lets the platform move the entry by its text, such as into an application menu.
    m_exit->setMenuRole(QAction::TextHeuristicRole);
    connect(m_exit, &QAction::triggered, this, &QWidget::close);

    m_show_metadata = makeAction(tr("Show &Metadata"), QKeySequence("Ctrl+I"),
                                 tr("Show or hide image metadata"), false);
    m_show_metadata->setCheckable(true);
    connect(m_show_metadata, &QAction::triggered, this, &MainWindow::triggeredActionShowMetadata);
    addAction(m_show_metadata);

    m_brightness_slider = makeAction(tr("Display Brightness Slider"), QKeySequence(),
                                     tr("Show or hide Display Brightness"), false);
    m_brightness_slider->setCheckable(true);
    // Read from the same keys and defaults as in setupUi, so the check agrees with what the status
    // bar shows.
    m_brightness_slider->setChecked(
        settings.value("Settings/Show Display Brightness Slider", true).toBool());
    connect(m_brightness_slider, &QAction::triggered, this,
            &MainWindow::actionDisplayBrightnessSliderChanged);
    m_zoom_slider = makeAction(tr("Zoom Slider"), QKeySequence(), tr("Show or hide zoom slider"), false);
    m_zoom_slider->setCheckable(true);
    m_zoom_slider->setChecked(settings.value("Settings/Show Zoom Slider", true).toBool());
    connect(m_zoom_slider, &QAction::triggered, this, &MainWindow::actionZoomSliderChanged);
    m_show_startup = makeAction(tr("Show Startup &Dialog"), QKeySequence(), tr("Toggle Startup Dialog"),
                                false);
    m_show_startup->setCheckable(true);
    m_show_startup->setChecked(settings.value("Settings/showStartUpDialog", true).toBool());
    connect(m_show_startup, &QAction::triggered, this, &MainWindow::startUpDlgStateChanged);

    const auto zoomAction = [this](const QString& text, QList<QKeySequence> keys) {
        QAction* action = makeAction(text, QKeySequence(), text, true);
        action->setShortcuts(keys);
        // Application-wide shortcuts, so the zoom keys also work while another of the
        // application's windows has focus.
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
        return action;
    };
    // Two keys each, one plain and one with Ctrl; zoom actions follow isImageLoaded through
    // makeAction.
    m_zoom_in = zoomAction(tr("Zoom In"), {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(m_zoom_in, &QAction::triggered, m_status_bar, &UStatusBar::_zoom_in_slot);
    m_zoom_out = zoomAction(tr("Zoom Out"), {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    connect(m_zoom_out, &QAction::triggered, m_status_bar, &UStatusBar::_zoom_out_slot);
    m_zoom_to_fit = zoomAction(tr("Zoom To Fit"), {QKeySequence("*"), QKeySequence("Ctrl+0")});
    connect(m_zoom_to_fit, &QAction::triggered, m_status_bar, &UStatusBar::pressFitToZoom);
    connect(m_view, &glScrollImage::chageGeometryToFit, m_status_bar, &UStatusBar::sceneChangeGeometry);
    m_actual_pixels = zoomAction(tr("Actual Pixels"), {QKeySequence("/"), QKeySequence("Ctrl+Alt+0")});
    connect(m_actual_pixels, &QAction::triggered, m_status_bar, &UStatusBar::_reset_zoom_slot);

    m_undo = makeAction(tr("&Undo"), QKeySequence("Ctrl+Z"), tr("Undo the last action"), false);
    m_undo->setIcon(QIcon(":/icons/res/popup_menu/undo.png"));
    // makeAction left undo enabled, so it is disabled here until isUndoEnabled says otherwise;
    // redo below does the same.
    m_undo->setEnabled(false);
    connect(this, &MainWindow::isUndoEnabled, m_undo, &QAction::setEnabled);
    m_redo = makeAction(tr("&Redo"), QKeySequence(tr("Ctrl+Y")), tr("Redo the previous action"), false);
    m_redo->setIcon(QIcon(":/icons/res/popup_menu/redo.png"));
    m_redo->setEnabled(false);
    connect(this, &MainWindow::isRedoEnabled, m_redo, &QAction::setEnabled);
    addAction(m_undo);
    addAction(m_redo);

    // Help and clipboard entries; what they do comes with the window's help
    // pages, update check, clipboard and preset handling.
    m_homepage = makeAction(tr("Visit &Homepage"), QKeySequence("F1"), tr("Visit Homepage"), false);
    m_homepage->setShortcutContext(Qt::ApplicationShortcut);
    addAction(m_homepage);
    m_feedback = makeAction(tr("Provide &feedback..."), QKeySequence(), tr("Provide feedback..."), false);
    m_check_updates = makeAction(tr("Check for &updates..."), QKeySequence(), tr("Check for updates..."), false);
    m_about = makeAction(tr("&About"), QKeySequence(), tr("About"), false);
    m_copy = makeAction(tr("&Copy"), QKeySequence(tr("Ctrl+C")), tr("Copy the image into the Clipboard"), false);
    m_paste = makeAction(tr("&Paste"), QKeySequence(tr("Ctrl+V")), tr("Insert Clipboard image"), false);
    addAction(m_copy);
    addAction(m_paste);
    m_presets = makeAction(tr("Pre&sets..."), QKeySequence(), tr("Edit presets"), false);

    m_status_bar_menu = new QMenu(tr("&Status Bar"), this);
    // Scale changes from the status bar's zoom controls reach the view.
    connect(m_status_bar, &UStatusBar::set_scale, m_view, &glScrollImage::setScale);
    connect(this, &MainWindow::isImageLoaded, m_status_bar, &UStatusBar::isImageLoaded);
}

void MainWindow::createMenus() {
    m_file_menu = new QMenu(tr("&File"), this);
    m_recipe_menu = new QMenu(tr("&Recipe"), this);
    m_view_menu = new QMenu(tr("&View"), this);
    m_edit_menu = new QMenu(tr("&Edit"), this);
    m_help_menu = new QMenu(tr("&Help"), this);
    // The context menu supplies the shared status-bar, large-icons and fullscreen actions used in
    // the menus below.
    m_popup = new cPopupMenu(this);
    connect(m_popup->getActionShowStatusBar(), &QAction::triggered, this,
            &MainWindow::triggeredShowStatusBar);
    connect(m_popup->getActionUseLargeIcons(), &QAction::triggered, this,
            &MainWindow::actionUseLargeIconsChanged);

    m_file_menu->addAction(m_open);
    m_file_menu->addAction(m_save);
    m_file_menu->addAction(m_save_as);
    m_file_menu->addAction(m_close);
    m_file_menu->addSeparator();
    m_file_menu->addAction(m_merge);
    m_file_menu->addSeparator();
    m_file_menu->addAction(m_batch);
    m_file_menu->addSeparator();
    // The recent-file entries go between Batch and Exit.
    m_recent_files->createRecentMenu(m_file_menu);
    m_file_menu->addAction(m_exit);

    m_view_menu->addAction(m_show_operations);
    m_view_menu->addAction(m_show_metadata);
    m_view_menu->addMenu(m_status_bar_menu);
    m_status_bar_menu->addAction(m_popup->getActionShowStatusBar());
    m_status_bar_menu->addAction(m_brightness_slider);
    m_status_bar_menu->addAction(m_zoom_slider);
    m_view_menu->addAction(m_popup->getActionUseLargeIcons());
    m_view_menu->addAction(m_show_startup);
    m_view_menu->addSeparator();
    m_view_menu->addAction(m_zoom_in);
    m_view_menu->addAction(m_zoom_out);
    m_view_menu->addAction(m_zoom_to_fit);
    m_view_menu->addAction(m_actual_pixels);
    m_view_menu->addSeparator();
    m_theme_menu->createThemeMenu(m_view_menu);
    // Run right after the theme menu is built, so the view's background matches the current theme
    // from the start.
    themeChangeBackground();
    m_view_menu->addSeparator();
    m_view_menu->addAction(m_popup->getActionFullscreen());

    m_help_menu->addAction(m_homepage);
    m_help_menu->addAction(m_feedback);
    m_help_menu->addAction(m_check_updates);
    m_help_menu->addSeparator();
    m_help_menu->addAction(m_about);

    m_edit_menu->addAction(m_undo);
    m_edit_menu->addAction(m_redo);
    m_edit_menu->addSeparator();
    m_edit_menu->addAction(m_copy);
    m_edit_menu->addAction(m_paste);
    m_edit_menu->addSeparator();
    m_edit_menu->addAction(m_presets);

    // The menu bar reads File, Edit, Recipe, View, Help; the Recipe menu is empty here.
    menuBar()->addMenu(m_file_menu);
    menuBar()->addMenu(m_edit_menu);
    menuBar()->addMenu(m_recipe_menu);
    menuBar()->addMenu(m_view_menu);
    menuBar()->addMenu(m_help_menu);
}

// ---- view settings ------------------------------------------------------

void MainWindow::triggeredShowStatusBar(bool on) {
    // Each view toggle writes the same key that start-up reads, so the choice survives a restart.
    QSettings().setValue("Settings/Show StatusBar", on);
    m_status_bar->setVisible(on);
}

void MainWindow::actionDisplayBrightnessSliderChanged(bool on) {
    QSettings().setValue("Settings/Show Display Brightness Slider", on);
    m_status_bar->showDisplayBrightnessSlider(on);
}

void MainWindow::actionZoomSliderChanged(bool on) {
    QSettings().setValue("Settings/Show Zoom Slider", on);
    m_status_bar->showZoomSlider(on);
}

void MainWindow::triggeredOperations(bool on) { QSettings().setValue("Settings/Show Operations", on); }

void MainWindow::actionUseLargeIconsChanged(bool on) {
    QSettings().setValue("Settings/Use Large Icons", on);
    setToolbarIconsSize();
    // The toolbar is resized to its new hint so it shrinks or grows with the icon size.
    m_toolbar->resize(m_toolbar->sizeHint());
}

void MainWindow::startUpDlgStateChanged(bool on) {
    QSettings().setValue("Settings/showStartUpDialog", on);
    // Keeps the check mark in line when the setting is changed from elsewhere.
    m_show_startup->setChecked(on);
}

void MainWindow::toggleActionShowMetadata(bool on) {
    // The dock's toggle action reports here; the check avoids use before the menu action exists.
    if (m_show_metadata) m_show_metadata->setChecked(on);
}

void MainWindow::triggeredActionShowMetadata(bool) {
    // The menu action only triggers the dock's own toggle action. The dock then reports back
    // through toggleActionShowMetadata, so both stay in step.
    if (m_meta_dock) m_meta_dock->toggleViewAction()->trigger();
}

void MainWindow::updateMetadata(const _historic_image&) {
    // The metadata panel joins the dock once the editor has one.
}

// ---- queries ------------------------------------------------------------

_historic_image* MainWindow::currentImage() const {
    // Null when there is no manager; the manager decides whether there is a current image.
    return m_undo_manager ? m_undo_manager->get_current() : nullptr;
}

QVariantMap MainWindow::getImageWidthHeight() {
    // Width and height stay 0 when no image is loaded.
    QVariantMap size{{"width", 0}, {"height", 0}};
    if (auto* image = _historic_image::get_internal_image(currentImage())) {
        size["width"] = image->get_width();
        size["height"] = image->get_height();
    }
    return size;
}

QStringList MainWindow::getCurrentHistory() {
    QStringList recipes;
    // Empty when nothing can be undone. Otherwise recipes are listed in index order from 0,
    // skipping steps without one.
    if (!m_undo_manager || !m_undo_manager->can_undo()) return recipes;
    for (size_t i = 0; i < m_undo_manager->get_undo_count(); ++i) {
        const QString recipe = m_undo_manager->get_operation_recipe(i);
        if (!recipe.isEmpty()) recipes << recipe;
    }
    return recipes;
}

void MainWindow::updateUndoRedo() {
    // Both buttons and both menu actions are disabled when there is no manager.
    emit isUndoEnabled(m_undo_manager && m_undo_manager->can_undo());
    emit isRedoEnabled(m_undo_manager && m_undo_manager->can_redo());
}

// ---- the document -------------------------------------------------------

void MainWindow::messageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    // Nothing after the user stopped a task: the stop was the answer.
    if (_progress_reporter::get()->is_aborted()) return;
    // Every message goes through the installed prompts object, so another one can take over, such
    // as one that prints instead of showing boxes.
    _main_window_prompts::current().tell(this, icon, title, text);
}

void MainWindow::openImage() {
    QSettings settings;
    const QString folder =
        QDir::toNativeSeparators(settings.value("Settings/lastOpenImgDir", picturesFolder()).toString());
    // The file-type choice is kept in a static between dialogs, seeded from the settings. It is
    // written back after the dialog, even when it was cancelled.
    _open_dialog_helper::last_type = settings.value("Settings/lastFileType", int(FT_NO_TYPE)).toInt();
    _open_dialog_helper helper;
    helper.setOpenPath(folder);
    QString path;
    if (helper.open(path)) openImage(path, e_wb_type(helper.get_wb_type()));
    QSettings().setValue("Settings/lastFileType", _open_dialog_helper::last_type);
}

void MainWindow::_open_recent_file_slot() {
    // The recent-file action carries its path in data().
    if (auto* action = qobject_cast<QAction*>(sender())) openImageWithWBOptions(action->data().toString());
}

void MainWindow::openImageWithWBOptions(const QString& path) {
    _supported_file_formats formats(FA_OPEN, FT_NONE);
    int wb = 0;
    // Only raw files ask for a white-balance choice, and cancelling that choice cancels the open.
    // Other files use 0.
    if (formats.get_type(QFileInfo(path).suffix()) == FT_RAW &&
        !_wb_type_chooser_seam::current().choose(path, wb))
        return;
    openImage(path, e_wb_type(wb));
}

void MainWindow::openImage(const QString& path, e_wb_type wb) {
    // An empty path does nothing, and a path that does not exist only warns.
    if (path.isEmpty()) return;
    if (!QFileInfo::exists(path)) {
        _main_window_prompts::current().tell(this, QMessageBox::Warning, tr("Warning"),
                                             tr("File does not exist") + ": \"" + path + "\"");
        return;
    }
    delete m_loader;
    m_loader = new _image_loader_task(path);
    // If the user cancels closing the current document, nothing else happens and the old document
    // stays.
    if (!closeImage()) return;
    m_loader->setWBType(wb);
    m_progress->set_task(m_loader);
    m_progress->set_label(tr("Loading image"));
    m_progress->show(true, true);
    // A task the user stopped ends silently; an error is shown and leaves the window empty.
    if (m_loader->is_aborted()) return;
    if (m_loader->hasError()) {
        messageBox(QMessageBox::Critical, tr("Error"), m_loader->getError());
        return;
    }
    try {
        m_undo_manager->push_image(m_loader->get_image());
        // The named steps of the old document no longer apply to the new one.
        m_undo_redo_menu->release();
        _historic_image* state = currentImage();
        // With manual white balance the view is not given the image here.
        if (wb != vov::ui::common_types::WB_MANUAL && state && state->get_rgb_image()) {
            m_view->setImage(*state->get_rgb_image());
            m_view->setScale(1.f);
        }
        if (state) updateMetadata(*state);
        // An empty saved file makes the first Save go through Save As.
        m_saved_file.clear();
        setFileModified(path, false, true);
        emit isImageLoaded(true);
        updateUndoRedo();
        m_history_key.clear();
        m_history = _history_ex::readOperationsHistory(currentImage());
        // The fit value is set before triggering zoom-to-fit, so the fit uses the new image's
        // size.
        m_status_bar->setFitZoomValue(m_view->getZoomToFitValue());
        m_zoom_to_fit->trigger();
        // The folder is remembered only after a successful open.
        QSettings().setValue("Settings/lastOpenImgDir", QFileInfo(path).absolutePath());
    } catch (const std::exception&) {
        // The document is in place; what failed is only its presentation.
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is checked; dropAction filters each one again.
    if (!urls.isEmpty() && _doraravovoz::instance()->check_file_type(urls.first().toLocalFile()))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    m_dropped = event->mimeData()->urls();
    // The URLs are handled from the timer, after the drop event has returned, so no dialog opens
    // inside the drag-and-drop event.
    m_drop_timer.start(100);
    event->acceptProposedAction();
}

void MainWindow::on_dropTimer() {
    if (m_dropped.isEmpty()) return;
    // A started QTimer repeats, so it is stopped before handling to run the drop once.
    m_drop_timer.stop();
    dropAction(m_dropped);
}

void MainWindow::dropAction(QList<QUrl> urls) {
    if (urls.size() == 1) {
        const QUrl& url = urls.first();
        const QString path = url.toLocalFile();
        // A single file opens only if it is local and supported; otherwise the drop does nothing,
        // without a message.
        if ((url.isRelative() || url.scheme() == "file") && _doraravovoz::instance()->check_file_type(path))
            openImageWithWBOptions(path);
        return;
    }
    if (urls.isEmpty()) return;
    QStringList sources;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        // Unsupported files in a multi-file drop are skipped silently; only when none is left is
        // an error shown.
        if (_doraravovoz::instance()->check_file_type(path)) sources << path;
    }
    if (sources.isEmpty()) {
        messageBox(QMessageBox::Critical, tr("Error"), "Unsupported file types");
        return;
    }
    // The current document must close first; the sources then go to the merge with no switches.
    if (closeImage()) _main_window_prompts::current().merge(this, sources, QStringList());
}

bool MainWindow::show(const QStringList& args) {
    QWidget::show();
    // Index 0 of args is the program itself, so files start at 1.
    if (startWithArguments(args, 1)) return true;
    QSettings settings;
    // The first run stores true, so the welcome prompt shows until the user turns it off.
    if (!settings.contains("Settings/showStartUpDialog")) settings.setValue("Settings/showStartUpDialog", true);
    if (settings.value("Settings/showStartUpDialog", true).toBool())
        _main_window_prompts::current().welcome(this);
    return true;
}

bool MainWindow::startWithArguments(QStringList args, int start) {
    // Exactly one file opens with default white balance: args ["prog", "a.tif"] with start 1 has
    // size 2 = 1+1. Fewer means nothing to do; more are sorted into sources and switches for the
    // merge.
    if (args.size() == start + 1) {
        openImage(args[start], vov::ui::common_types::WB_DEFAULT);
        return true;
    }
    if (args.size() < start + 1) return false;
    const auto sorted = _start_arguments::classify(
        args, start, [](const QString& path) { return _doraravovoz::instance()->check_file_type(path); });
    if (!sorted.sources.isEmpty()) _main_window_prompts::current().merge(this, sorted.sources, sorted.switches);
    return true;
}

bool MainWindow::finishExport(QStringList args) {
    if (!closeImage()) return false;
    // Export arguments carry no program name, so they start at 0.
    return startWithArguments(args, 0);
}

bool MainWindow::save() {
    // Never saved yet means Save As. Otherwise the current file is saved with the last parameters;
    // it equals m_saved_file after any successful save, since save(path) sets both.
    if (m_saved_file.isEmpty()) return saveAs();
    if (!m_save_params.empty()) return save(m_current_file);
    _main_window_prompts::current().tell(this, QMessageBox::Critical,
                                         QCoreApplication::applicationName(), tr("Can't save image"));
    return true;
}

// baseName stops at the first dot: "shot.raw.tif" gives "shot.vav", and an empty path gives
// ".vav".
QString MainWindow::vavFileName(QString path) const { return QFileInfo(path).baseName() + ".vav"; }

bool MainWindow::saveAs() {
    _supported_file_formats formats(FA_SAVE, FT_NONE);
    QSettings settings;
    const QString folder = settings.value("Settings/fileDialogSaveDir", picturesFolder()).toString();
    const QString proposed = QDir(QDir(folder).absolutePath()).filePath(vavFileName(m_current_file));
    const QString chosen = _file_dialog_seam::current().get_save_file_name(
        this, tr("Save File As"), proposed, formats.get_filter(true), formats.get_filter(FT_VAV));
    if (chosen.isEmpty()) return false;
    settings.setValue("Settings/fileDialogSaveDir", QFileInfo(chosen).absolutePath());
    // True when the earlier saved file has the same extension as the chosen one; passed to the
    // output-settings prompt.
    const bool reuse = !m_saved_file.isEmpty() && QFileInfo(m_saved_file).suffix() == QFileInfo(chosen).suffix();
    switch (formats.get_type(QFileInfo(chosen).suffix())) {
    // BMP asks for no settings. The other four formats open the settings prompt and keep the
    // parameters only if it is accepted. Any other extension saves nothing.
    case FT_BMP:
        m_save_params = vov::configuration::_config_params();
        m_save_params.set_string("format", L"bmp");
        return save(chosen);
    case FT_JPEG:
    case FT_TIFF:
    case FT_VAV:
    case FT_EXR: {
        vov::configuration::_config_params params;
        if (!_main_window_prompts::current().output_settings(
                this, formats.get_type(QFileInfo(chosen).suffix()), reuse, params))
            return false;
        m_save_params = params;
        return save(chosen);
    }
    default:
        return false;
    }
}

bool MainWindow::save(const QString& path) {
    _historic_image* state = currentImage();
    if (path.isEmpty() || !state || !m_save_task) return false;
    // The target path goes into the same parameter set that holds the format and output settings.
    m_save_params.set_string("file", path.toStdWString());
    m_save_task->set_params(state, m_save_params);
    if (m_save_params.has_string("format")) {
        _supported_file_formats formats(FA_ANY, FT_NONE);
        // For VAV output the editing history is stored into the image state before the save task
        // runs.
        if (formats.get_type(QString::fromStdWString(m_save_params.get_string("format"))) == FT_VAV)
            _history_ex::saveOperationsHistory(state, getCurrentHistory(), m_history_key);
    }
    m_progress->set_task(m_save_task);
    m_progress->set_label(tr("Saving image..."));
    m_progress->show(true, true);
    if (m_save_task->hasError()) {
        messageBox(QMessageBox::Critical, tr("Error"), m_save_task->getError());
        return false;
    }
    // A cancelled save returns false and leaves the title, modified flag and saved file as they
    // were.
    if (m_progress->getDialog() && m_progress->getDialog()->dialogWasCanceled()) return false;
    setFileModified(path, false, true);
    m_saved_file = path;
    // Re-read so that m_history matches what the saved file now holds.
    m_history = _history_ex::readOperationsHistory(currentImage());
    return true;
}

bool MainWindow::closeImage() {
    if (m_modified) {
        // Only a modified document asks. Yes saves, and a failed or cancelled save keeps the
        // document open. No discards. Cancel, or closing the box, keeps it.
        const auto answer = _main_window_prompts::current().ask(
            this, tr("Information"), tr("Would you like to save changes before closing?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            if (!save()) return false;
        } else if (answer != QMessageBox::No) {
            return false;
        }
    }
    // The saved parameters belong to the closed document; the next Save of a new one goes through
    // Save As.
    m_save_params = vov::configuration::_config_params();
    m_undo_manager->release();
    setFileModified(QString(), false, true);
    m_view->closeImage();
    m_view->update();
    emit isImageLoaded(false);
    updateUndoRedo();
    m_status_bar->resetExposure();
    m_status_bar->reset();
    // The display conversion takes the reset exposure, so the next image is shown at the default
    // brightness.
    _doraravovoz::instance()->getImageConverter()->set_highlight(m_status_bar->getExposureValue());
    m_view->setScale(1.f);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A refused close keeps the window open and stores nothing.
    if (!closeImage()) {
        event->ignore();
        return;
    }
    QSettings settings;
    // Version 0 matches restoreState in the constructor; the dock's area is stored as an int for
    // the constructor to read.
    settings.setValue("Settings/state", saveState(0));
    settings.setValue("Settings/geometry", saveGeometry());
    settings.setValue("Settings/MetaDLG/geometry", m_meta_dock->saveGeometry());
    settings.setValue("Settings/MetaDLG/visible", m_meta_dock->isVisible());
    settings.setValue("Settings/MetaDLG/visible/Area", int(dockWidgetArea(m_meta_dock)));
    event->accept();
}

void MainWindow::setCurrentFile(const QString& path, bool addToRecent) {
    m_current_file = path;
    if (path.isEmpty()) {
        setWindowTitle(QCoreApplication::applicationName());
        return;
    }
    // The arg calls fill %1, %2, %3 in turn, giving "[C:/a.tif *] - App" for a modified file; an
    // empty path shows the application name alone.
    setWindowTitle(tr("[%1%3] - %2")
                       .arg(path)
                       .arg(QCoreApplication::applicationName())
                       .arg(m_modified ? QString(" *") : QString()));
    if (addToRecent && m_recent_files) m_recent_files->addRecentFile(path);
}

void MainWindow::setModifiedFlag(bool modified, bool addToRecent) {
    // Set before setCurrentFile, which reads it for the " *" mark in the title.
    m_modified = modified;
    setCurrentFile(m_current_file, addToRecent);
}

void MainWindow::setFileModified(const QString& path, bool modified, bool addToRecent) {
    m_modified = modified;
    setCurrentFile(path, addToRecent);
}

// ---- undo and redo ------------------------------------------------------

void MainWindow::undo_to_position(int n) { stepHistory(_undoredo_task::UNDO, n); }

void MainWindow::redo_to_position(int n) { stepHistory(_undoredo_task::REDO, n); }

// n is the number of steps, as given by a list row + 1. For undo, the bottom entry stays: with 4
// entries n may be 1 to 3. Out-of-range counts do nothing.
void MainWindow::stepHistory(int direction, int n) {
    const bool undo = direction == _undoredo_task::UNDO;
    const size_t steps = undo ? (m_undo_manager->get_undo_count() > 0 ? m_undo_manager->get_undo_count() - 1 : 0)
                              : m_undo_manager->get_redo_count();
    if (n < 1 || size_t(n) > steps) return;
    _undoredo_task task;
    task.set_params(m_undo_manager, _undoredo_task::enumUndoType(direction), n);
    m_progress->set_task(&task);
    m_progress->set_label(undo ? tr("Undo") : tr("Redo"));
    m_progress->show(false, false);
    // The task is a local, so the progress dialog lets go of it before it is destroyed.
    m_progress->set_task(nullptr);
    if (task.hasError()) messageBox(QMessageBox::Critical, tr("Error"), task.getError());
    if (_historic_image* state = currentImage(); state && state->get_rgb_image())
        m_view->setImage(*state->get_rgb_image());
    m_view->update();
    m_status_bar->updateWidthHeight();
    // The named steps move one at a time, then update_menu renumbers the depths for both lists.
    for (int i = 0; i < n; ++i) undo ? m_undo_redo_menu->undo_menu() : m_undo_redo_menu->redo_menu();
    m_undo_redo_menu->update_menu();
    updateUndoRedo();
    // Setting the same scale again refreshes the view for an image whose size may have changed.
    m_view->setScale(m_view->getScale());
}

void MainWindow::themeChangeBackground() {
    switch (themeMenu::currentTheme()) {
    case themeMenu::THEME_DARK:
        // Each theme has its own backdrop colour; any other theme gets mid grey.
        m_view->setBackgroundColor(QColor(62, 60, 59, 255));
        break;
    case themeMenu::THEME_LIGHT_GREY:
        m_view->setBackgroundColor(QColor(210, 211, 212, 255));
        break;
    default:
        m_view->setBackgroundColor(QColor(128, 128, 128, 255));
        break;
    }
}
