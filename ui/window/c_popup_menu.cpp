/*
 * Builds the context menu's seven actions, seeding the two toggles from the saved settings, and
 * keeps a separate menu, with no parent, that collects the window's main menus for full-screen
 * mode. The window reaches the action pointers through the getters and connects them itself. Each
 * menu passed to an addMenu call is stored and also attached to that separate menu, which
 * execFullScreen pops up at a global position. setVisibleMenuScene shows or hides the seven
 * actions together.
 */
#include "ui/window/c_popup_menu.h"

#include <QAction>
#include <QSettings>

cPopupMenu::cPopupMenu(QWidget* parent) : QMenu(parent) { setup_ui(); }

// The full-screen menu is created without a parent, so Qt's parent deletion does not free it; the
// actions made by addAction belong to this menu and go with it.
cPopupMenu::~cPopupMenu() { delete m_full_screen; }

void cPopupMenu::setup_ui() {
    QSettings settings;
    m_show_status_bar = addAction(tr("Show Status Bar"));
    m_show_status_bar->setCheckable(true);
    // Both toggles start checked when their setting has never been written.
    m_show_status_bar->setChecked(settings.value("Settings/Show StatusBar", true).toBool());
    m_show_status_bar->setStatusTip(tr("Show or hide the status bar"));

    m_use_large_icons = addAction(tr("Use &Large Icons"));
    m_use_large_icons->setCheckable(true);
    m_use_large_icons->setChecked(settings.value("Settings/Use Large Icons", true).toBool());
    m_use_large_icons->setStatusTip(tr("Show large or small toolbar icons"));

    addSeparator();
    m_zoom_in = addAction(tr("Zoom In"));
    m_zoom_out = addAction(tr("Zoom Out"));
    m_zoom_to_fit = addAction(tr("Zoom to Fit"));
    m_actual_pixels = addAction(tr("Actual Pixels"));

    addSeparator();
    m_fullscreen = addAction(tr("&Fullscreen Mode"));
    m_fullscreen->setShortcut(QKeySequence(Qt::Key_F));
    m_fullscreen->setStatusTip(tr("Toggle fullscreen"));

    m_full_screen = new QMenu();
}

QMenu* cPopupMenu::addToFullScreen(QMenu* menu) {
    m_full_screen->addMenu(menu);
    return menu;
}

void cPopupMenu::addMenuFile(QMenu* menu) { m_file = addToFullScreen(menu); }
void cPopupMenu::addMenuEdit(QMenu* menu) { m_edit = addToFullScreen(menu); }
void cPopupMenu::addMenuView(QMenu* menu) { m_view = addToFullScreen(menu); }
void cPopupMenu::addMenuRecipe(QMenu* menu) { m_recipe = addToFullScreen(menu); }
void cPopupMenu::addMenuOperations(QMenu* menu) { m_operations = addToFullScreen(menu); }

void cPopupMenu::setVisibleMenuScene(bool visible) {
    for (QAction* action : {m_show_status_bar, m_use_large_icons, m_zoom_in, m_zoom_out, m_zoom_to_fit,
                            m_actual_pixels, m_fullscreen})
        action->setVisible(visible);
}

void cPopupMenu::execFullScreen(const QPoint& globalPos) { m_full_screen->exec(globalPos); }
