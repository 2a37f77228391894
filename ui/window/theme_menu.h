#pragma once
// The "Display Theme" submenu of the View menu and the application-wide
// style sheet it applies.
//
// The dark and light-grey themes are the style sheets "DarkGrey.qss" and
// "LightGrey.qss" read at run time from the application's folder; the system
// theme is no style sheet at all. The choice persists under
// "Settings/Style" (0 dark, 1 light grey, 2 system); a missing sheet gives
// the system look and stores 2. The main window's
// themeChangeBackground() runs after every choice and reads currentTheme().

#include <QMap>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QSignalMapper;

class themeMenu : public QWidget {
    Q_OBJECT
public:
    enum e_theme_type : int { THEME_DARK = 0, THEME_LIGHT_GREY = 1, THEME_SYSTEM = 2 };

    explicit themeMenu(QWidget* parent);
    ~themeMenu() override;

    // Adds the submenu to menu and applies the stored theme; returns it.
    int createThemeMenu(QMenu* menu);
    QAction* getAction(int theme) const;
    static int currentTheme() { return current_theme; }

    // The file of a theme's style sheet in the application's folder, or
    // empty for the system theme.
    static QString styleSheetPath(int theme);

public slots:
    void theme(int theme);

private:
    QMap<e_theme_type, QString> m_names;
    QSignalMapper* m_mapper;
    QAction* m_actions[3] = {nullptr, nullptr, nullptr};
    static int current_theme;
};
