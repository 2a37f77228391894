#pragma once
// How the main window lays itself out: its size and place, which of its
// parts show (the operations tool bar, the status bar and its sliders, the
// metadata dock) and the tool bar's icon size, each kept in the settings
// from one run to the next; full screen, which shows the picture alone; and
// the context menus over the window and its picture.
//
//   windowLayout layout(window, view, statusBar, chrome);
//   layout.restore();                        // once the window is made
//   layout.setFullScreen(true);
//   layout.save();                           // when the window closes

#include <QPoint>
#include <QPointer>

class MainWindow;
class QDockWidget;
class UStatusBar;
class glScene;
class windowChrome;
class cMetaData;

class windowLayout {
public:
    windowLayout(MainWindow& window, glScene& view, UStatusBar& statusBar, windowChrome& chrome);

    // Everything as the settings kept it at the last close; on the first
    // start the window covers most of the screen, so that the whole tool bar
    // and a good part of the picture show. Makes the metadata dock.
    void restore();
    // Keeps the window's state, geometry and the metadata dock's in the settings.
    void save() const;
    QDockWidget* metadataDock() const { return m_meta_dock; }
    // The dock's metadata panel; null before restore().
    cMetaData* metadataPanel() const { return m_meta_panel; }

    // The switches of the View menu and the context menu, each stored.
    void showStatusBar(bool on);
    void showBrightnessSlider(bool on);
    void showZoomSlider(bool on);
    static void rememberOperationsShown(bool on);
    void useLargeIcons(bool on);
    void showStartUpDialog(bool on);
    // The View menu's metadata switch follows the dock; the switch shows
    // or hides the dock.
    void metadataShown(bool on);
    void toggleMetadata();

    // Full screen shows the picture alone; leaving it returns to a maximized
    // window when the window was one.
    void setFullScreen(bool on);
    // The tool bar, menu bar, status bar and the view's scroll bars.
    void showParts(bool visible);

    // The window's context menu at `global`, without the picture's entries.
    void windowMenu(QPoint global);
    // The picture's context menu; in full screen the menus of the hidden
    // menu bar instead.
    void pictureMenu(QPoint global);

private:
    MainWindow& m_window;
    glScene& m_view;
    UStatusBar& m_status_bar;
    windowChrome& m_chrome;
    QPointer<QDockWidget> m_meta_dock;
    cMetaData* m_meta_panel = nullptr;  // the dock's content
    bool m_was_maximized = false;
};
