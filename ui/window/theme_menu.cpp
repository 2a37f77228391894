/*
 * Builds the theme submenu, with one checkable, mutually exclusive action per entry of m_names.
 * Each action is routed through a QSignalMapper to theme(), which loads the chosen style sheet,
 * stores the choice and applies it to the whole application. current_theme is a static that
 * currentTheme() reads.
 */
#include "ui/window/theme_menu.h"

#include "ui/application/editor_art.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSignalMapper>

namespace {
const char* const kStyleKey = "Settings/Style";
}

int themeMenu::current_theme = themeMenu::THEME_SYSTEM;

themeMenu::themeMenu(QWidget* parent) : QWidget(parent), m_mapper(new QSignalMapper(this)) {
    // Loads the pictures the style sheets refer to.
    initEditorArt();  // the sheets' pictures
    m_names[THEME_DARK] = tr("Dark Color Theme");
    m_names[THEME_LIGHT_GREY] = tr("Light Gray Theme");
    m_names[THEME_SYSTEM] = tr("System Theme");
}

themeMenu::~themeMenu() = default;

int themeMenu::createThemeMenu(QMenu* menu) {
    // Defaults to the system theme when nothing is stored.
    const int stored = QSettings().value(kStyleKey, int(THEME_SYSTEM)).toInt();
    QWidget* window = parentWidget();
    auto* submenu = new QMenu(tr("Display &Theme"), window);
    auto* group = new QActionGroup(window);
    // QMap iterates in key order (dark, light grey, system), so each action lands in m_actions
    // under its theme's number.
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        auto* action = new QAction(it.value(), window);
        action->setStatusTip(it.value());
        m_actions[it.key()] = action;
        action->setCheckable(true);
        action->setChecked(it.key() == stored);
        submenu->addAction(action);
        group->addAction(action);
        connect(action, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
        m_mapper->setMapping(action, int(it.key()));
    }
    connect(m_mapper, &QSignalMapper::mappedInt, this, [this](int t) { theme(t); });
    menu->addMenu(submenu);
    // After the mapper, so the theme is applied before the window repaints.
    for (QAction* action : m_actions) connect(action, SIGNAL(triggered()), window, SLOT(themeChangeBackground()));
    // The stored theme is applied at once; theme() writes the setting again, so a stored value
    // other than 0 or 1 becomes 2.
    theme(stored);
    return stored;
}

QAction* themeMenu::getAction(int theme) const {
    // Bounds checked against the three slots of m_actions; any other value gives null.
    return theme >= 0 && theme < 3 ? m_actions[theme] : nullptr;
}

QString themeMenu::styleSheetPath(int theme) {
    switch (theme) {
    case THEME_DARK: return QCoreApplication::applicationDirPath() + "/DarkGrey.qss";
    case THEME_LIGHT_GREY: return QCoreApplication::applicationDirPath() + "/LightGrey.qss";
    default: return QString();
    }
}

void themeMenu::theme(int t) {
    current_theme = t;
    QString sheet;
    if (t == THEME_DARK || t == THEME_LIGHT_GREY) {
        QFile file(styleSheetPath(t));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            sheet = QString::fromLatin1(file.readAll());
        else
            t = THEME_SYSTEM;  // a missing sheet gives the system look, silently
    } else {
        // Any value other than dark or light grey, 7 for example, checks the system action and is
        // stored as 2.
        if (m_actions[THEME_SYSTEM]) m_actions[THEME_SYSTEM]->setChecked(true);
        t = THEME_SYSTEM;
    }
    QSettings().setValue(kStyleKey, t);
    // An empty sheet clears the application's style sheet, which gives the system look.
    qApp->setStyleSheet(sheet);
}
