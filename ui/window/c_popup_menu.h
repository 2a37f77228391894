#pragma once
// The context menu of the main window and its image view.
//
// In a normal window it offers the view toggles and zoom commands (the
// window hides them outside the view with setVisibleMenuScene(false)); in
// full-screen mode execFullScreen() shows instead the File, Edit, View,
// Recipe and Operations menus of the hidden menu bar, as handed in. The
// actions are shared with the window's View menu, which wires them.

#include <QMenu>

class QAction;

class cPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit cPopupMenu(QWidget* parent);
    ~cPopupMenu() override;

    QAction* getActionShowStatusBar() const { return m_show_status_bar; }
    QAction* getActionUseLargeIcons() const { return m_use_large_icons; }
    QAction* getActionZoomIn() const { return m_zoom_in; }
    QAction* getActionZoomOut() const { return m_zoom_out; }
    QAction* getActionZoomToFit() const { return m_zoom_to_fit; }
    QAction* getActionActualPixels() const { return m_actual_pixels; }
    QAction* getActionFullscreen() const { return m_fullscreen; }

    // Each adds the menu (not owned) to the full-screen menu and keeps it.
    void addMenuFile(QMenu* menu);
    void addMenuEdit(QMenu* menu);
    void addMenuView(QMenu* menu);
    void addMenuRecipe(QMenu* menu);
    void addMenuOperations(QMenu* menu);
    QMenu* getMenuFile() const { return m_file; }
    QMenu* getMenuEdit() const { return m_edit; }
    QMenu* getMenuRecipe() const { return m_recipe; }
    QMenu* getMenuView() const { return m_view; }
    QMenu* getMenuOperations() const { return m_operations; }
    QMenu* fullScreenMenu() const { return m_full_screen; }

    // Shows or hides all seven actions.
    void setVisibleMenuScene(bool visible);
    void execFullScreen(const QPoint& globalPos);
    void setStandartMenu() {}
    void setFullScreenMenu() {}

private:
    void setup_ui();
    QMenu* addToFullScreen(QMenu* menu);

    QAction* m_show_status_bar = nullptr;
    QAction* m_use_large_icons = nullptr;
    QAction* m_zoom_in = nullptr;
    QAction* m_zoom_out = nullptr;
    QAction* m_zoom_to_fit = nullptr;
    QAction* m_actual_pixels = nullptr;
    QAction* m_fullscreen = nullptr;
    QMenu* m_full_screen = nullptr;
    QMenu* m_file = nullptr;
    QMenu* m_edit = nullptr;
    QMenu* m_recipe = nullptr;
    QMenu* m_view = nullptr;
    QMenu* m_operations = nullptr;
};
