/*
 * Hosts one main window in a frame decorated either by the platform or by a drawn TitleBar that
 * also allows edge resizing. The frame keeps maximized and full screen in its own flags, with
 * m_normalRect as the rectangle to go back to. The show methods, setFullScreen and setSystemView
 * update these together, and changeEvent follows platform maximizing. The three settings keys are
 * read in the constructor and written only when a close is accepted.
 */
#include "ui/frame/main_window_frame.h"

#include <cstdlib>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

#include "ui/frame/title_bar.h"

namespace {
const char* const kFrameGeometryKey = "Settings/FrameGeometry";
const char* const kNormalStateRectKey = "Settings/normalStateRect";
const char* const kIsMaximizedKey = "Settings/isMaximized";
}  // namespace

bool MainWindowFrame::systemView = true;

MainWindowFrame::MainWindowFrame(QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), m_flags(flags) {
    setObjectName("WindowFrame");
    QSettings settings;
    restoreGeometry(settings.value(kFrameGeometryKey).toByteArray());
    // Null when nothing is stored; the first showNormal then records the current geometry.
    m_normalRect = settings.value(kNormalStateRectKey).toRect();
    m_maximized = settings.value(kIsMaximizedKey).toBool();
    m_fullScreen = windowState().testFlag(Qt::WindowFullScreen);

    setMouseTracking(true);
    setWindowTitle(QCoreApplication::applicationName());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_titleBar = new TitleBar(this, TitleBar::MainWindowBar);
    m_layout->addWidget(m_titleBar);
    // Both the button and a double click toggle, as a plain showMaximized returns to normal when
    // already maximized.
    connect(m_titleBar->getMaxButton(), &QPushButton::clicked, this, [this] { showMaximized(); });
    connect(m_titleBar, &TitleBar::doubleClicked, this, [this] { showMaximized(); });
    m_titleBar->setMaximized(m_maximized);
    m_titleBar->hide();
    m_titleBar->installEventFilter(this);
}

MainWindowFrame::~MainWindowFrame() = default;

void MainWindowFrame::addWindow(QWidget* w) {
    m_window = w;
    m_layout->addWidget(w);
    w->installEventFilter(this);
}

QPushButton* MainWindowFrame::getCloseButton() const {
    return m_titleBar->getCloseButton();
}

void MainWindowFrame::setTitle(const QString& title) {
    setWindowTitle(title);
    m_titleBar->setTitle(title);
}

void MainWindowFrame::setIcon(const QIcon& icon) {
    setWindowIcon(icon);
    m_titleBar->setIcon(icon);
}

bool MainWindowFrame::isMaximizedWindow() const {
    return m_maximized || isMaximized();
}

bool MainWindowFrame::handleMouse() const {
    return !m_maximized && !m_fullScreen && !systemView;
}

bool MainWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    // Over the bar or the hosted window, the edge-resize cursor gives way to the arrow; the event
    // is passed on, not consumed.
    if (watched == m_titleBar || watched == m_window) setCursor(Qt::ArrowCursor);
    return QFrame::eventFilter(watched, event);
}

void MainWindowFrame::showNormal() {
    if (m_normalRect.isNull()) {
        QWidget::showNormal();
        m_normalRect = geometry();
    } else {
        setGeometry(m_normalRect);
    }
    if (!systemView) m_layout->setContentsMargins(kCustomMargins);
    m_titleBar->setMaximized(false);
    m_maximized = false;
    m_fullScreen = false;
}

void MainWindowFrame::showMaximized(bool force) {
    if (m_maximized && !force) {
        showNormal();
        return;
    }
    if (!m_maximized && !m_fullScreen) m_normalRect = geometry();
    m_titleBar->setMaximized(true);
    m_maximized = true;
    m_fullScreen = false;
    m_layout->setContentsMargins(0, 0, 0, 0);
    // With drawn chrome the frame fills the screen's available area itself.
    if (systemView)
        QWidget::showMaximized();
    else
        setGeometry(screen()->availableGeometry());
}

void MainWindowFrame::showFullScreen() {
    if (m_fullScreen) return;
    if (!m_maximized) m_normalRect = geometry();
    m_fullScreen = true;
    // Under the platform decoration, setting the frameless flag hides the window in Qt; the show()
    // below brings it back.
    if (!systemView) {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_titleBar->hide();
    } else {
        setWindowFlags(Qt::FramelessWindowHint);
    }
    setGeometry(screen()->geometry());
    show();
}

void MainWindowFrame::setFullScreen(bool on) {
    if (on == m_fullScreen) return;
    emit fullScreenSet(!on);
    if (on) {
        showFullScreen();
        return;
    }
    if (systemView) {
        setWindowFlags(m_flags);
    } else {
        m_titleBar->show();
        m_layout->setContentsMargins(kCustomMargins);
    }
    // m_maximized is still true here, so the forced showMaximized keeps m_normalRect instead of
    // taking the full-screen geometry.
    if (m_maximized) {
        if (systemView) showNormal();
        // Forced: a plain call would toggle the maximized frame to normal.
        showMaximized(true);
    } else {
        showNormal();
    }
    show();
}

void MainWindowFrame::setSystemView(bool sv) {
    if (sv == systemView) return;
    const bool wasVisible = isVisible();
    if (!m_maximized) m_normalRect = geometry();
    if (sv) {
        m_titleBar->hide();
        m_layout->setContentsMargins(0, 0, 0, 0);
        setWindowFlags(m_flags);
    } else {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        m_titleBar->show();
        m_layout->setContentsMargins(kCustomMargins);
    }
    systemView = sv;
    // Going to the platform decoration moves the top down by the bar's height, 50 to 72 with a
    // 22-pixel bar; the drawn chrome moves it up.
    modifyNormalGeometry(sv);
    if (m_maximized) {
        hide();
        // As m_maximized is true, the forced showMaximized leaves this rectangle as the one to
        // return to.
        setGeometry(m_normalRect);
        showMaximized(true);
    } else {
        showNormal();
    }
    setVisible(wasVisible);
}

// The platform's decoration takes the title bar's room above the client
// area, so the client rectangle moves down when it comes back.
void MainWindowFrame::modifyNormalGeometry(bool down) {
    if (m_normalRect.isNull()) return;
    const int h = m_titleBar->height();
    m_normalRect.moveTop(m_normalRect.top() + (down ? h : -h));
}

void MainWindowFrame::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates state = windowState();
    // A maximize that skipped showMaximized is recorded only under the platform decoration, with
    // the current geometry as the normal rectangle.
    if (state.testFlag(Qt::WindowMaximized) && !m_maximized && systemView) {
        m_normalRect = geometry();
        m_maximized = true;
    } else if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
               m_maximized) {
        m_maximized = false;
        m_fullScreen = false;
    }
}

void MainWindowFrame::closeEvent(QCloseEvent* event) {
    // If the hosted window refuses to close, the frame stays open and nothing is written.
    if (m_window && !m_window->close()) {
        event->ignore();
        return;
    }
    QSettings settings;
    settings.setValue(kFrameGeometryKey, saveGeometry());
    settings.setValue(kNormalStateRectKey, m_normalRect);
    settings.setValue(kIsMaximizedKey, m_maximized);
    event->accept();
}

void MainWindowFrame::setHoverCursor() {
    // Corners come before single edges: bottom-left and top-right share one diagonal cursor,
    // top-left and bottom-right the other.
    if ((m_left && m_bottom) || (m_right && m_top))
        setCursor(Qt::SizeBDiagCursor);
    else if ((m_right && m_bottom) || (m_left && m_top))
        setCursor(Qt::SizeFDiagCursor);
    else if (m_left || m_right)
        setCursor(Qt::SizeHorCursor);
    else if (m_top || m_bottom)
        setCursor(Qt::SizeVerCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void MainWindowFrame::mousePressEvent(QMouseEvent* event) {
    if (!handleMouse()) return;
    m_lastPos = event->position().toPoint();
    // Only a left press starts a resize, though the position is kept for any button.
    m_resizing = event->button() == Qt::LeftButton;
}

void MainWindowFrame::mouseReleaseEvent(QMouseEvent*) {
    m_resizing = false;
}

void MainWindowFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!handleMouse()) return;
    const QPoint p = event->position().toPoint();
    // Grips are chosen only while no button is held, so they stay fixed during a drag; with width
    // 800 and kEdgeGrip 2, x from 797 grips the right edge.
    if (event->buttons() == Qt::NoButton) {
        m_left = std::abs(p.x()) <= kEdgeGrip;
        m_right = std::abs(p.x() - (width() - 1)) <= kEdgeGrip;
        m_top = std::abs(p.y()) <= kEdgeGrip;
        m_bottom = std::abs(p.y() - (height() - 1)) <= kEdgeGrip;
        setHoverCursor();
        return;
    }
    if (!m_resizing) return;
    // Dragging a gripped right edge from x 799 to 809 gives dx 10 and widens the frame by 10.
    const int dx = p.x() - m_lastPos.x();
    const int dy = p.y() - m_lastPos.y();
    QRect r = geometry();
    if (m_left) r.setLeft(r.left() + dx);
    if (m_right) r.setRight(r.right() + dx);
    if (m_top) r.setTop(r.top() + dy);
    if (m_bottom) r.setBottom(r.bottom() + dy);
    // A step below the minimum size is dropped without updating m_lastPos, so the next step is
    // measured from the last applied point.
    if (r.width() < minimumWidth() || r.height() < minimumHeight()) return;
    setGeometry(r);
    // A dragged left or top edge moves the frame with the pointer, so the
    // pointer keeps its coordinate there.
    m_lastPos = QPoint(m_left ? m_lastPos.x() : p.x(), m_top ? m_lastPos.y() : p.y());
}
