#pragma once
// The main window's own menu actions, everything but the operations (those
// are in operation_actions.h): one row each for what the action shows, when
// it is enabled and what it does, and one list per menu for where it goes.
// MainWindow builds its actions and menus from these tables and runs every
// action through the same code, so an action is added or changed here.
//
//   for (const auto& row : windowActions()) { ... row.text, row.trigger ... }
//   for (const auto& entry : windowMenu(_window_menu::File)) { ... }

#include <QKeySequence>

#include <initializer_list>
#include <vector>

class MainWindow;

// The window's actions, in the order they are made.
enum class _window_action : int {
    Open, Save, SaveAs, Close, Merge, Batch, Exit,
    ShowMetadata, BrightnessSlider, ZoomSlider, ShowStartup,
    ZoomIn, ZoomOut, ZoomToFit, ActualPixels,
    Undo, Redo,
    Homepage, Feedback, CheckUpdates, About,
    Copy, Paste, Presets,
    Count
};

struct _window_action_row {
    // When the action is enabled.
    enum class enabling {
        always,
        document,  // while a document is open (isImageLoaded)
        undo,      // while there is a step to undo (isUndoEnabled)
        redo,      // while there is a step to redo (isRedoEnabled)
    };

    _window_action id = _window_action::Count;
    // English texts, translated in the context "MainWindow"; the status tip
    // is the text when null.
    const char* text = nullptr;
    const char* tip = nullptr;
    // Shortcuts as text, passed through the translation; none when empty.
    std::vector<const char*> shortcuts = {};
    // Shortcuts given as keys, after the text ones.
    std::vector<QKeyCombination> keys = {};
    enabling enabled = enabling::always;
    // The window carries the action, so its shortcut works while no menu
    // shows it.
    bool on_window = false;
    // The shortcut works in every window of the program.
    bool application_shortcut = false;
    // A checkable action, checked as the setting says (default on) when the
    // setting is named.
    bool checkable = false;
    const char* setting = nullptr;
    const char* icon = nullptr;
    // What the action does; `checked` is its state after the trigger.
    void (*trigger)(MainWindow& window, bool checked) = nullptr;
};

// The actions, one row per _window_action in its order.
const std::vector<_window_action_row>& windowActions();

// The menus of the window, and the entries that are not actions of the
// table: a separator, and parts the window makes elsewhere.
enum class _window_menu { File, Edit, View, StatusBar, Help };
enum class _window_menu_part {
    Action,          // the action `action`
    Separator,
    RecentFiles,     // the recent-files list
    StatusBarMenu,   // the Status Bar submenu (_window_menu::StatusBar)
    ShowOperations,  // the tool bar's show/hide action
    ShowStatusBar,   // the context menu's show/hide of the status bar
    UseLargeIcons,   // the context menu's icon-size switch
    Themes,          // the theme choices
    FullScreen,      // the context menu's full-screen switch
};
struct _window_menu_entry {
    _window_menu_part part;
    _window_action action = _window_action::Count;
};

// The entries of the menu, top to bottom.
const std::vector<_window_menu_entry>& windowMenu(_window_menu menu);
