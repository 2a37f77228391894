/*
 * Builds the main window's chrome and keeps it current: the operations tool bar with its undo and
 * redo buttons, a QAction for each window-table and operation-table row, the menu-bar menus and
 * the context menu. The constructor's order matters: createToolBar makes the operation actions and
 * the unparented operations menu, createActions fills m_actions, and createMenus makes the popup,
 * which takes that operations menu, before fillMenu asks the popup for its actions. Afterwards the
 * window calls setIconsSize, showRecipe, showUndoRedoTips, enableUndoRedoButtons and enableFor to
 * update icons, tips and enabled states. The destructor frees the operations menu, then the popup.
 */
#include "ui/window/window_chrome.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

#include "core/document/undo_redo_manager.h"
#include "ui/window/c_popup_menu.h"
#include "ui/recipes/recent_recipe.h"
#include "ui/view/gl_scene.h"
#include "ui/window/main_window.h"
#include "ui/operations/operation_actions.h"
#include "ui/window/recent_files_images.h"
#include "ui/window/theme_menu.h"
#include "ui/window/tool_bar_overflow_style.h"
#include "ui/status_bar/u_status_bar.h"
#include "ui/history/undo_redo_menu.h"

using e_type = vov::ui::common_types::_operation_type;
using A = _window_action;

namespace {

// Horizontal bars get 4px margins above and below and a transparent border; vertical bars, such as
// this one docked on the left, get no top or bottom margin.
const char* const kToolBarStyle =
    "QToolBar:horizontal {margin-top: 4px; margin-bottom: 4px; border-color: transparent; } "
    "QToolBar:vertical {margin-top: 0px; margin-bottom: 0px;}";

// The texts are translated in the window's context.
QString tr(const char* text) { return MainWindow::tr(text); }

// Appends the size to the base path, so ":/toolbar/res/undo" with 32 gives
// ":/toolbar/res/undo32.png", and registers ":/toolbar/res/undo32_disabled.png" as the pixmap Qt
// draws while the button or action is disabled.
QIcon iconOf(const QString& base, int size) {
    QIcon icon(QString("%1%2.png").arg(base).arg(size));
    icon.addPixmap(QPixmap(QString("%1%2_disabled.png").arg(base).arg(size)), QIcon::Disabled,
                   QIcon::Off);
    return icon;
}

// Matches the exact class name, so a subclass of QMenu or QToolBar would get no separator; both
// callers pass a plain QToolBar or QMenu.
void addSeparatorTo(QWidget* widget) {
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    if (name == "QMenu")
        static_cast<QMenu*>(widget)->addSeparator();
    else if (name == "QToolBar")
        static_cast<QToolBar*>(widget)->addSeparator();
}

}  // namespace

windowChrome::windowChrome(MainWindow& window, glScene& view, UStatusBar& statusBar,
                           _recent_files_images& recentFiles, _recent_recipe& recipes, themeMenu& themes,
                           undo_redo_menu& undoMenu)
    : m_window(window),
      m_view(view),
      m_status_bar(statusBar),
      m_recent_files(recentFiles),
      m_recipes(recipes),
      m_themes(themes),
      m_undo_menu(undoMenu) {
    createToolBar();
    // createMenus needs the operations menu made by createToolBar and the actions createActions
    // stores in m_actions, so these three calls keep this order.
    createActions();
    createMenus();
}

windowChrome::~windowChrome() {
    // The unparented operations menu is freed first; deleting the popup, a child of the window,
    // also takes it out of the window's children.
    m_operations_menu.reset();
    delete m_popup;
}

// ---- the operations tool bar ---------------------------------------------

void windowChrome::createToolBar() {
    m_toolbar = new QToolBar(tr("Operations"), &m_window);
    m_toolbar->setObjectName(tr("Operations"));
    // Actions that do not fit a short window stay one click away, behind
    // the overflow button.
    m_toolbar->setStyle(toolBarOverflowStyle::shared());
    m_toolbar->setStyleSheet(kToolBarStyle);
    // The toggle action belongs to the tool bar and flips its visibility; triggeredOperations is a
    // second receiver of the same triggered signal.
    m_show_operations = m_toolbar->toggleViewAction();
    m_show_operations->setText(tr("&Operations"));
    m_show_operations->setStatusTip(tr("Show or hide operations"));
    QObject::connect(m_show_operations, &QAction::triggered, &m_window, &MainWindow::triggeredOperations);
    m_window.addToolBar(Qt::LeftToolBarArea, m_toolbar);
    // The break keeps the operations bar on a line of its own in the left area.
    m_window.insertToolBarBreak(m_toolbar);

    // Both buttons start disabled and are switched by isUndoEnabled and isRedoEnabled, and also by
    // enableUndoRedoButtons.
    m_undo_button = createToolButtonMenu(tr("Undo"));
    m_redo_button = createToolButtonMenu(tr("Redo"));
    QObject::connect(&m_window, &MainWindow::isUndoEnabled, m_undo_button, &QWidget::setEnabled);
    QObject::connect(&m_window, &MainWindow::isRedoEnabled, m_redo_button, &QWidget::setEnabled);
    const auto& rows = operationActions();
    // One action per operation row, so m_operation_actions[i] belongs to row i; setIconsSize, the
    // tip methods and addOperationActions index it that way and must run after this loop.
    for (int row = 0; row < int(rows.size()); ++row) m_operation_actions.push_back(createOperationAction(row));
    setIconsSize();
    setMacOperationToolTip();

    m_toolbar->addWidget(m_undo_button);
    m_toolbar->addWidget(m_redo_button);
    // With MenuButtonPopup the undo and redo menus open from each button's arrow, while a click on
    // the button itself triggers it.
    m_undo_menu.create_undo_menu(m_undo_button);
    m_undo_menu.create_redo_menu(m_redo_button);
    m_toolbar->addSeparator();
    // The same QAction objects go on the tool bar and into the operations menu, so enabling or
    // retipping one changes both places.
    addOperationActions(m_toolbar);

    m_operations_menu = std::make_unique<QMenu>(tr("Operations"));
    addOperationActions(m_operations_menu.get());
}

QToolButton* windowChrome::createToolButtonMenu(const QString& statusTip) {
    auto* button = new QToolButton(&m_window);
    button->setStatusTip(statusTip);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setEnabled(false);
    return button;
}

// A text shortcut is listed before a key shortcut, and the tool tip names only the first. The
// lambda captures the row index, so runOperation receives the table position. Adding the action to
// the window keeps its shortcut working while the tool bar is hidden.
QAction* windowChrome::createOperationAction(int row) {
    const _operation_action_row& entry = operationActions()[size_t(row)];
    const QString text = tr(entry.text);
    auto* action = new QAction(text, &m_window);
    action->setStatusTip(text);
    QList<QKeySequence> shortcuts;
    if (entry.shortcut) shortcuts << QKeySequence(tr(entry.shortcut));
    // toCombined() is zero for an empty QKeyCombination, so a row without a key adds no shortcut.
    if (entry.key.toCombined()) shortcuts << QKeySequence(entry.key);
    action->setShortcuts(shortcuts);
    if (!shortcuts.isEmpty())
        action->setToolTip(text + " (" + shortcuts.first().toString(QKeySequence::PortableText) + ")");
    MainWindow& window = m_window;
    QObject::connect(action, &QAction::triggered, &m_window, [&window, row] { window.runOperation(row); });
    action->setEnabled(false);
    QObject::connect(&m_window, &MainWindow::isImageLoaded, action, &QAction::setEnabled);
    m_window.addAction(action);
    return action;
}

void windowChrome::addOperationActions(QWidget* widget) {
    const auto& rows = operationActions();
    for (size_t i = 0; i < rows.size(); ++i) {
        widget->addAction(m_operation_actions[i]);
        // A separator follows each group's last action and the table's last row, so rows of a
        // group must be adjacent; groups 0, 0, 1 give A B | C |.
        if (i + 1 == rows.size() || rows[i + 1].group != rows[i].group) addSeparatorTo(widget);
    }
}

void windowChrome::setIconsSize() {
    // A missing setting counts as large: 32 pixels, else 24. The size is also the icon file
    // suffix, so each icon needs files for both sizes.
    const int size = QSettings().value("Settings/Use Large Icons", true).toBool() ? 32 : 24;
    m_toolbar->setIconSize(QSize(size, size));
    m_undo_button->setIcon(iconOf(":/toolbar/res/undo", size));
    m_redo_button->setIcon(iconOf(":/toolbar/res/redo", size));
    const auto& rows = operationActions();
    for (size_t i = 0; i < rows.size() && i < m_operation_actions.size(); ++i)
        m_operation_actions[i]->setIcon(iconOf(QString::fromLatin1(rows[i].icon), size));
}

void windowChrome::setMacOperationToolTip() {
    // The key signs of the platform's own shortcut notation.
    const auto& rows = operationActions();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Only white balance, color tuning and the three rotation rows are retipped, with their
        // text shortcut in native form (key symbols on macOS); every other row keeps the portable
        // tip from createOperationAction.
        if (rows[i].type != e_type::OT_WHITE_BALANCE && rows[i].type != e_type::OT_COLOR_TUNING &&
            rows[i].type != e_type::OT_ROTATE_CCW && rows[i].type != e_type::OT_ROTATE_CW &&
            rows[i].type != e_type::OT_FREE_ROTATE)
            continue;
        const QKeySequence key(tr(rows[i].shortcut));
        m_operation_actions[i]->setToolTip(tr(rows[i].text) + " (" + key.toString(QKeySequence::NativeText) +
                                           ")");
    }
}

void windowChrome::showRecipe(const QString& path) {
    const auto& rows = operationActions();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].type != e_type::OT_RECIPE) continue;
        QAction* recipe = m_operation_actions[i];
        // The tip is the action's text, the file name up to its first dot, and the first shortcut;
        // a path "/a/warm.v2.rcp" gives "warm" as the middle part.
        recipe->setToolTip(QString("%1 - %2 (%3)")
                               .arg(recipe->text(), QFileInfo(path).baseName(),
                                    recipe->shortcut().toString(QKeySequence::PortableText)));
    }
}

void windowChrome::showUndoRedoTips(const _undo_redo_manager* manager) {
    // U+2318 is the command-key sign. A null manager, or one with nothing to undo or redo, gives
    // the shortcut tip; otherwise the tip is the manager's description of the step.
    const QString command(QChar(0x2318));
    const bool undo = manager && manager->can_undo();
    const bool redo = manager && manager->can_redo();
    m_undo_button->setToolTip(undo ? tr("Undo") + " - " + manager->get_undo_tip()
                                   : tr("Undo") + " (" + command + "+Z)");
    m_redo_button->setToolTip(redo ? tr("Redo") + " - " + manager->get_redo_tip()
                                   : tr("Redo") + " (" + command + "+Y)");
}

void windowChrome::enableUndoRedoButtons(bool undo, bool redo) {
    m_undo_button->setEnabled(undo);
    m_redo_button->setEnabled(redo);
}

// ---- the window's actions and menus ----------------------------------------

void windowChrome::createActions() {
    // One QSettings serves every checkable row; a named setting missing from it reads as true, so
    // such actions start checked.
    QSettings settings;
    MainWindow& window = m_window;
    for (const _window_action_row& row : windowActions()) {
        const QString text = tr(row.text);
        auto* action = new QAction(text, &m_window);
        QList<QKeySequence> shortcuts;
        for (const char* shortcut : row.shortcuts) shortcuts << QKeySequence(tr(shortcut));
        for (const QKeyCombination key : row.keys) shortcuts << QKeySequence(key);
        action->setShortcuts(shortcuts);
        // ApplicationShortcut lets the key act while another window of the program has focus, not
        // only this one.
        if (row.application_shortcut) action->setShortcutContext(Qt::ApplicationShortcut);
        action->setStatusTip(row.tip ? tr(row.tip) : text);
        if (row.icon) action->setIcon(QIcon(row.icon));
        if (row.checkable) {
            action->setCheckable(true);
            if (row.setting) action->setChecked(settings.value(row.setting, true).toBool());
        }
        // Rows that are not always enabled start disabled and stay so until the window first emits
        // the matching signal.
        switch (row.enabled) {
        case _window_action_row::enabling::always:
            break;
        case _window_action_row::enabling::document:
            action->setEnabled(false);
            QObject::connect(&m_window, &MainWindow::isImageLoaded, action, &QAction::setEnabled);
            break;
        case _window_action_row::enabling::undo:
            action->setEnabled(false);
            QObject::connect(&m_window, &MainWindow::isUndoEnabled, action, &QAction::setEnabled);
            break;
        case _window_action_row::enabling::redo:
            action->setEnabled(false);
            QObject::connect(&m_window, &MainWindow::isRedoEnabled, action, &QAction::setEnabled);
            break;
        }
        // The function pointer is copied into the lambda; triggered passes the state after a
        // checkable action toggles. A row without a trigger gets no connection.
        if (const auto trigger = row.trigger)
            QObject::connect(action, &QAction::triggered, &m_window,
                             [&window, trigger](bool checked) { trigger(window, checked); });
        if (row.on_window) m_window.addAction(action);
        // Stored by id, so a later row with the same id would replace the earlier one, and an id
        // with no row leaves action() returning null.
        m_actions[size_t(row.id)] = action;
    }
    // These connections between view, status bar and window belong to no row and are made once
    // here.
    QObject::connect(&m_view, &glScrollImage::chageGeometryToFit, &m_status_bar, &UStatusBar::sceneChangeGeometry);
    QObject::connect(&m_status_bar, &UStatusBar::set_scale, &m_view, &glScrollImage::setScale);
    QObject::connect(&m_window, &MainWindow::isImageLoaded, &m_status_bar, &UStatusBar::isImageLoaded);
}

void windowChrome::createMenus() {
    m_file_menu = new QMenu(tr("&File"), &m_window);
    m_recipe_menu = new QMenu(tr("&Recipe"), &m_window);
    m_view_menu = new QMenu(tr("&View"), &m_window);
    m_edit_menu = new QMenu(tr("&Edit"), &m_window);
    m_help_menu = new QMenu(tr("&Help"), &m_window);
    m_status_bar_menu = new QMenu(tr("&Status Bar"), &m_window);
    // Made before fillMenu because the ShowStatusBar, UseLargeIcons and FullScreen entries take
    // their actions from the popup.
    createPopupMenu();

    fillMenu(m_file_menu, _window_menu::File);
    fillMenu(m_view_menu, _window_menu::View);
    fillMenu(m_help_menu, _window_menu::Help);
    fillMenu(m_edit_menu, _window_menu::Edit);
    // The Recipe menu is not table-driven: the recipe list makes its own actions, with itself as
    // their parent, and the menu takes the list's actions as they are now.
    m_recipes.createRecentFileActions(&m_recipes);
    m_recipe_menu->addActions(m_recipes.actions());

    QMenuBar* bar = m_window.menuBar();
    // The bar's order, File, Edit, Recipe, View, Help, is not the order in which the menus were
    // filled.
    bar->addMenu(m_file_menu);
    bar->addMenu(m_edit_menu);
    bar->addMenu(m_recipe_menu);
    bar->addMenu(m_view_menu);
    bar->addMenu(m_help_menu);
}

// StatusBarMenu recurses into the submenu each time a menu lists it, so listing it twice would add
// its entries twice. Themes lets the theme menu insert its choices here and then calls the
// window's themeChangeBackground.
void windowChrome::fillMenu(QMenu* menu, _window_menu which) {
    for (const _window_menu_entry& entry : windowMenu(which)) {
        switch (entry.part) {
        case _window_menu_part::Action:
            menu->addAction(action(entry.action));
            break;
        case _window_menu_part::Separator:
            menu->addSeparator();
            break;
        case _window_menu_part::RecentFiles:
            m_recent_files.createRecentMenu(menu);
            break;
        case _window_menu_part::StatusBarMenu:
            menu->addMenu(m_status_bar_menu);
            fillMenu(m_status_bar_menu, _window_menu::StatusBar);
            break;
        case _window_menu_part::ShowOperations:
            menu->addAction(m_show_operations);
            break;
        case _window_menu_part::ShowStatusBar:
            menu->addAction(m_popup->getActionShowStatusBar());
            break;
        case _window_menu_part::UseLargeIcons:
            menu->addAction(m_popup->getActionUseLargeIcons());
            break;
        case _window_menu_part::Themes:
            m_themes.createThemeMenu(menu);
            m_window.themeChangeBackground();
            break;
        case _window_menu_part::FullScreen:
            menu->addAction(m_popup->getActionFullscreen());
            break;
        }
    }
}

// The popup receives the same QMenu objects the menu bar gets, before fillMenu fills them. Its
// zoom and full-screen actions are wired here, directly to the status bar and window, apart from
// the ZoomIn and similar rows.
void windowChrome::createPopupMenu() {
    m_popup = new cPopupMenu(&m_window);
    m_popup->addMenuFile(m_file_menu);
    m_popup->addMenuEdit(m_edit_menu);
    m_popup->addMenuView(m_view_menu);
    m_popup->addMenuRecipe(m_recipe_menu);
    m_popup->addMenuOperations(m_operations_menu.get());
    QObject::connect(m_popup->getActionShowStatusBar(), &QAction::triggered, &m_window,
                     &MainWindow::triggeredShowStatusBar);
    QObject::connect(m_popup->getActionUseLargeIcons(), &QAction::triggered, &m_window,
                     &MainWindow::actionUseLargeIconsChanged);
    QObject::connect(m_popup->getActionZoomIn(), &QAction::triggered, &m_status_bar, &UStatusBar::_zoom_in_slot);
    QObject::connect(m_popup->getActionZoomOut(), &QAction::triggered, &m_status_bar, &UStatusBar::_zoom_out_slot);
    QObject::connect(m_popup->getActionZoomToFit(), &QAction::triggered, &m_status_bar,
                     &UStatusBar::pressFitToZoom);
    QObject::connect(m_popup->getActionActualPixels(), &QAction::triggered, &m_status_bar,
                     &UStatusBar::_reset_zoom_slot);
    QObject::connect(m_popup->getActionFullscreen(), &QAction::triggered, &m_window,
                     &MainWindow::triggeredFullScreen);
    QObject::connect(&m_view, &glScene::mouseRightButtonClick, &m_window, &MainWindow::sceneMouseRightButtonClick);
}

// ---- enabling -----------------------------------------------------------------

void windowChrome::enableFor(const windowState& state) {
    // An open operation dialog disables whatever changes or opens documents. Copy ignores it and
    // follows hasState alone, and Presets is always enabled. With dialogVisible false and
    // documentOpen true, Save, SaveAs, Close and every operation turn on.
    const bool visible = state.dialogVisible;
    action(A::Paste)->setEnabled(!visible && state.pasteable);
    action(A::Copy)->setEnabled(state.hasState);
    action(A::Undo)->setEnabled(!visible && state.canUndo);
    action(A::Redo)->setEnabled(!visible && state.canRedo);
    action(A::Presets)->setEnabled(true);
    m_recipes.setEnableMenu(!visible, state.hasHistory);
    m_recent_files.setEnableMenu(!visible);
    const bool document = !visible && state.documentOpen;
    for (const A id : {A::Save, A::SaveAs, A::Close}) action(id)->setEnabled(document);
    // This overrides the isImageLoaded connections until the window next emits that signal.
    for (QAction* operation : m_operation_actions) operation->setEnabled(document);
    for (const A id : {A::Open, A::Merge, A::Batch}) action(id)->setEnabled(!visible);
}
