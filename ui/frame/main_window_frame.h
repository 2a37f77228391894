#pragma once
// A frame window that holds one main window below a drawn title bar, as an
// alternative to the platform's decoration. It resizes from its edges,
// keeps its own maximized and full-screen states (outside the platform's)
// and stores its geometry in the settings when it closes:
// "Settings/FrameGeometry", "Settings/normalStateRect", "Settings/isMaximized".
//
//   auto* frame = new MainWindowFrame(nullptr, Qt::Window);
//   frame->addWindow(mainWindow);
//   connect(frame->getCloseButton(), &QPushButton::clicked, frame, &QWidget::close);
//   frame->setSystemView(false);        // drawn chrome instead of the platform's
//   frame->show();
//
// The class-wide switch systemView (true at start) says whether frames use
// the platform's decoration; only setSystemView() changes it.

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QIcon;
class QPushButton;
class QVBoxLayout;
class TitleBar;

class MainWindowFrame : public QFrame {
    Q_OBJECT

public:
    static bool systemView;
    // Margins of the drawn chrome: room for the edge grips.
    static constexpr QMargins kCustomMargins{3, 0, 3, 3};
    // How close to an edge (pixels) the pointer grips it.
    static constexpr int kEdgeGrip = 2;

    MainWindowFrame(QWidget* parent, Qt::WindowFlags flags);
    ~MainWindowFrame() override;

    // Holds w below the title bar (not owned beyond Qt's parenting).
    void addWindow(QWidget* w);
    QWidget* getWindow() const { return m_window; }
    // Connecting it is the owner's task.
    QPushButton* getCloseButton() const;
    TitleBar* titleBar() const { return m_titleBar; }

    void setTitle(const QString& title);
    void setIcon(const QIcon& icon);

    bool isMaximizedWindow() const;
    bool isFullScreenWindow() const { return m_fullScreen; }
    // The rectangle the frame returns to from maximized or full screen.
    QRect normalStateRect() const { return m_normalRect; }
    // Moving and edge resizing are allowed only for a normal frame with the
    // drawn chrome.
    bool handleMouse() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void showNormal();
    // Toggles back to normal when already maximized, unless forced.
    void showMaximized(bool force = false);
    void showFullScreen();
    void setFullScreen(bool on);
    void setSystemView(bool sv);

signals:
    // Carries the inverse of the new full-screen state; nothing listens.
    void fullScreenSet(bool);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void modifyNormalGeometry(bool down);
    void setHoverCursor();

    QPoint m_lastPos;
    bool m_resizing = false;
    bool m_left = false;
    bool m_top = false;
    bool m_right = false;
    bool m_bottom = false;
    bool m_fullScreen = false;
    bool m_maximized = false;
    QRect m_normalRect;
    Qt::WindowFlags m_flags;
    QPointer<QVBoxLayout> m_layout;
    QPointer<TitleBar> m_titleBar;
    QPointer<QWidget> m_window;
};
