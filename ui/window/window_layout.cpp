/*
 * Restores, stores and switches the main window's layout. restore() reads the settings once the
 * window exists and makes the metadata dock; save() writes the window's state and geometry, and
 * the dock's, back. Each switch writes its setting before changing what shows. The window, view,
 * status bar and chrome are held by reference, so they must outlive this object, and save() reads
 * the dock that restore() made. Full screen hides the tool bar, menu bar, status bar and scroll
 * bars through showParts() and brings them back on leaving.
 */
#include "ui/window/window_layout.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QToolBar>

#include "ui/window/c_meta_data.h"
#include "ui/window/c_popup_menu.h"
#include "ui/view/gl_scene.h"
#include "ui/window/main_window.h"
#include "ui/status_bar/u_status_bar.h"
#include "ui/window/window_chrome.h"

using A = _window_action;

windowLayout::windowLayout(MainWindow& window, glScene& view, UStatusBar& statusBar, windowChrome& chrome)
    : m_window(window), m_view(view), m_status_bar(statusBar), m_chrome(chrome) {}

void windowLayout::restore() {
    QSettings settings;
    m_status_bar.setVisible(settings.value("Settings/Show StatusBar", true).toBool());
    m_status_bar.showDisplayBrightnessSlider(settings.value("Settings/Show Display Brightness Slider", true).toBool());
    m_status_bar.showZoomSlider(settings.value("Settings/Show Zoom Slider", true).toBool());
    m_chrome.toolBar()->setVisible(settings.value("Settings/Show Operations", true).toBool());

    m_window.restoreState(settings.value("Settings/state").toByteArray(), 0);
    // With no geometry kept, as on the first start, restoreGeometry fails and the window takes 85%
    // of the primary screen's free area, centred: on 1920 x 1040 that is 1632 x 884, with its
    // top-left at (144, 78).
    if (!m_window.restoreGeometry(settings.value("Settings/geometry").toByteArray())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            m_window.resize(available.size() * 0.85);
            m_window.move(available.center() - m_window.rect().center());
        }
    }

    m_meta_dock = new QDockWidget(MainWindow::tr("Metadata"), &m_window);
    // The object name lets the window's saved state place the dock, and restoreDockWidget() below
    // does that because the dock is made after restoreState().
    m_meta_dock->setObjectName("Metadata");
    QObject::connect(m_meta_dock->toggleViewAction(), &QAction::toggled, &m_window,
                     &MainWindow::toggleActionShowMetadata);
    m_meta_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_meta_panel = new cMetaData(m_meta_dock);
    m_meta_dock->setWidget(m_meta_panel);
    // An area of 0 (nothing stored) puts the dock on the right.
    const int area = settings.value("Settings/MetaDLG/visible/Area", 0).toInt();
    m_window.addDockWidget(area ? Qt::DockWidgetArea(area) : Qt::RightDockWidgetArea, m_meta_dock);
    m_window.restoreDockWidget(m_meta_dock);
    m_meta_dock->restoreGeometry(settings.value("Settings/MetaDLG/geometry").toByteArray());
    m_meta_dock->setVisible(settings.value("Settings/MetaDLG/visible", false).toBool());
}

void windowLayout::save() const {
    QSettings settings;
    settings.setValue("Settings/state", m_window.saveState(0));
    settings.setValue("Settings/geometry", m_window.saveGeometry());
    // m_meta_dock is dereferenced here, so restore() must have made it.
    settings.setValue("Settings/MetaDLG/geometry", m_meta_dock->saveGeometry());
    settings.setValue("Settings/MetaDLG/visible", m_meta_dock->isVisible());
    settings.setValue("Settings/MetaDLG/visible/Area", int(m_window.dockWidgetArea(m_meta_dock)));
}

// ---- the switches -------------------------------------------------------------

void windowLayout::showStatusBar(bool on) {
    QSettings().setValue("Settings/Show StatusBar", on);
    m_status_bar.setVisible(on);
}

void windowLayout::showBrightnessSlider(bool on) {
    QSettings().setValue("Settings/Show Display Brightness Slider", on);
    m_status_bar.showDisplayBrightnessSlider(on);
}

void windowLayout::showZoomSlider(bool on) {
    QSettings().setValue("Settings/Show Zoom Slider", on);
    m_status_bar.showZoomSlider(on);
}

// Only stores the choice; it shows or hides nothing.
void windowLayout::rememberOperationsShown(bool on) { QSettings().setValue("Settings/Show Operations", on); }

void windowLayout::useLargeIcons(bool on) {
    QSettings().setValue("Settings/Use Large Icons", on);
    m_chrome.setIconsSize();
    m_chrome.toolBar()->resize(m_chrome.toolBar()->sizeHint());
}

void windowLayout::showStartUpDialog(bool on) {
    QSettings().setValue("Settings/showStartUpDialog", on);
    m_chrome.action(A::ShowStartup)->setChecked(on);
}

void windowLayout::metadataShown(bool on) {
    if (QAction* shown = m_chrome.action(A::ShowMetadata)) shown->setChecked(on);
}

// Triggering the toggle action flips the dock and emits toggled, which reaches
// MainWindow::toggleActionShowMetadata as wired in restore(); before restore() there is no dock
// and nothing happens.
void windowLayout::toggleMetadata() {
    if (m_meta_dock) m_meta_dock->toggleViewAction()->trigger();
}

// ---- full screen and context menus ----------------------------------------------

void windowLayout::setFullScreen(bool on) {
    m_view.setFullScreenFlag(on);
    if (on) {
        // Kept only on entering, so that leaving can return to a maximized window.
        m_was_maximized = m_window.isMaximized();
        if (!m_window.isFullScreen()) m_window.showFullScreen();
    } else if (m_window.isFullScreen()) {
        // showNormal() leaves full screen first; only then is the window maximized again.
        m_window.showNormal();
        if (m_was_maximized) m_window.showMaximized();
    }
    showParts(!on);
}

void windowLayout::showParts(bool visible) {
    m_chrome.toolBar()->setVisible(visible);
    m_window.menuBar()->setVisible(visible);
    m_status_bar.setVisible(visible);
    m_view.setVisibleScrollBars(visible);
}

void windowLayout::windowMenu(QPoint global) {
    m_chrome.popupMenu()->setVisibleMenuScene(false);
    m_chrome.popupMenu()->exec(global);
}

void windowLayout::pictureMenu(QPoint global) {
    if (m_window.isFullScreen()) {
        m_chrome.popupMenu()->execFullScreen(global);
        return;
    }
    m_chrome.popupMenu()->setVisibleMenuScene(true);
    m_chrome.popupMenu()->exec(global);
}
