#pragma once
// What the main window shows around the picture to act with: its actions
// (the window's own from window_actions, the operations from
// operation_actions), the menu bar, the operations tool bar with the undo
// and redo buttons, and the context menu. The chrome makes them once, for
// the window and with the window as their parent, and keeps their icons,
// tool tips and enabled states in step with the window's state.
//
//   m_chrome = std::make_unique<windowChrome>(*this, *m_view, *m_status_bar, *m_recent_files,
//                                             *m_recent_recipe, *m_theme_menu, *m_undo_redo_menu);
//
// The Recipe menu holds the recipe list's actions; the window refreshes the
// list (which announces the current recipe) once the chrome is in place.
//   m_chrome->action(_window_action::Save)->trigger();
//   m_chrome->showUndoRedoTips(document().undoManager());

#include <QString>

#include <array>
#include <memory>
#include <vector>

#include "ui/window/window_actions.h"

class MainWindow;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
class UStatusBar;
class _recent_files_images;
class _recent_recipe;
class _undo_redo_manager;
class cPopupMenu;
class glScene;
class themeMenu;
class undo_redo_menu;

class windowChrome {
public:
    windowChrome(MainWindow& window, glScene& view, UStatusBar& statusBar, _recent_files_images& recentFiles,
                 _recent_recipe& recipes, themeMenu& themes, undo_redo_menu& undoMenu);
    ~windowChrome();
    windowChrome(const windowChrome&) = delete;
    windowChrome& operator=(const windowChrome&) = delete;

    QAction* action(_window_action id) const { return m_actions[size_t(id)]; }
    // The operations' actions, in the rows' order.
    const std::vector<QAction*>& operationActionList() const { return m_operation_actions; }
    QToolBar* toolBar() const { return m_toolbar; }
    cPopupMenu* popupMenu() const { return m_popup; }

    // The tool bar's icons at the size the settings choose (large: 32, else 24).
    void setIconsSize();
    // The undo and redo buttons' tips: the step they take, else their shortcut.
    void showUndoRedoTips(const _undo_redo_manager* manager);
    // Enables or disables the undo and redo buttons.
    void enableUndoRedoButtons(bool undo, bool redo);
    // The Recipe action's tip names the recipe file in use.
    void showRecipe(const QString& path);

    // What may be used while an operation dialog is up (`dialogVisible`) or not.
    struct windowState {
        bool dialogVisible;
        bool documentOpen;   // an image is loaded
        bool hasState;       // the document has a current state
        bool pasteable;      // the clipboard holds an image
        bool canUndo;
        bool canRedo;
        bool hasHistory;     // an operations history or an undo step: a recipe can be made
    };
    void enableFor(const windowState& state);

private:
    void createToolBar();
    QToolButton* createToolButtonMenu(const QString& statusTip);
    QAction* createOperationAction(int row);
    void addOperationActions(QWidget* widget);
    void setMacOperationToolTip();
    void createActions();
    void createMenus();
    void createPopupMenu();
    void fillMenu(QMenu* menu, _window_menu which);

    MainWindow& m_window;
    glScene& m_view;
    UStatusBar& m_status_bar;
    _recent_files_images& m_recent_files;
    _recent_recipe& m_recipes;
    themeMenu& m_themes;
    undo_redo_menu& m_undo_menu;

    std::array<QAction*, size_t(_window_action::Count)> m_actions{};
    std::vector<QAction*> m_operation_actions;
    QToolBar* m_toolbar = nullptr;
    QToolButton* m_undo_button = nullptr;
    QToolButton* m_redo_button = nullptr;
    QAction* m_show_operations = nullptr;
    QMenu* m_file_menu = nullptr;
    QMenu* m_recipe_menu = nullptr;
    QMenu* m_view_menu = nullptr;
    QMenu* m_help_menu = nullptr;
    QMenu* m_edit_menu = nullptr;
    QMenu* m_status_bar_menu = nullptr;
    std::unique_ptr<QMenu> m_operations_menu;  // no Qt parent: a submenu of the context menu
    cPopupMenu* m_popup = nullptr;
};
