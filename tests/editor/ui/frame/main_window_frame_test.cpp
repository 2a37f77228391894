/*
 * Checks MainWindowFrame with drawn chrome: maximizing and restoring against a remembered normal
 * rectangle, full screen, dragging by the title bar, resize cursors near the edges and edge drags
 * that never go below the minimum size, and switching to the platform's decoration. On a
 * successful close the frame stores its geometry under the "Settings" group of QSettings, and a
 * new frame reads it back, so each test starts and ends with that group removed. TitleBar is also
 * tested alone: the window flags decide which buttons show, whether the bar shows at all, and its
 * height.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/frame/main_window_frame.h"
#include "ui/frame/title_bar.h"

namespace {

// Every drawn frame starts here, and the resize cases are computed from this 400 x 300 rectangle.
const QRect kNormal(100, 120, 400, 300);

// A held window that may refuse to close.
class HeldWindow : public QWidget {
public:
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (refuse) event->ignore();
    }
};

void send_mouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
                Qt::MouseButtons buttons) {
    // The event carries both local and global positions and is delivered synchronously, so the
    // frame's state can be checked on the next line.
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        MainWindowFrame::systemView = true;
        // A frame reads the stored geometry when it is built, so earlier runs must not leak into
        // this one.
        QSettings().remove("Settings");
    }
    void TearDown() override {
        MainWindowFrame::systemView = true;
        QSettings().remove("Settings");
    }

    // A shown frame with the drawn chrome at kNormal.
    std::unique_ptr<MainWindowFrame> drawn_frame() {
        auto frame = std::make_unique<MainWindowFrame>(nullptr, Qt::Window);
        frame->addWindow(m_held = new HeldWindow);
        // 120 x 80 is the floor the resize cases below try to cross.
        frame->setMinimumSize(120, 80);
        frame->setSystemView(false);
        // The geometry is set after the drawn chrome is on, so the frame itself ends up exactly at
        // kNormal.
        frame->setGeometry(kNormal);
        frame->show();
        return frame;
    }

    HeldWindow* m_held = nullptr;
};

TEST_F(FrameTest, MaximizeTogglesBetweenAvailableAreaAndNormalRectangle) {
    auto frame = drawn_frame();
    TitleBar* bar = frame->titleBar();
    ASSERT_TRUE(bar->isVisible());

    bar->getMaxButton()->click();
    EXPECT_TRUE(frame->isMaximizedWindow());
    EXPECT_EQ(frame->geometry(), frame->screen()->availableGeometry());
    EXPECT_EQ(frame->normalStateRect(), kNormal);
    EXPECT_TRUE(bar->getMaxButton()->isChecked());
    // A maximized frame takes no edge or drag handling.
    EXPECT_FALSE(frame->handleMouse());

    // The title bar's double click toggles back, as the button does.
    send_mouse(bar, QEvent::MouseButtonDblClick, QPoint(50, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(frame->isMaximizedWindow());
    EXPECT_EQ(frame->geometry(), kNormal);
    EXPECT_FALSE(bar->getMaxButton()->isChecked());
    EXPECT_TRUE(frame->handleMouse());
}

TEST_F(FrameTest, GeometryIsStoredOnCloseAndRestoredByTheNextFrame) {
    {
        auto frame = drawn_frame();
        frame->showMaximized();
        // Closing while maximized stores both the maximized flag and the normal rectangle
        // remembered beforehand.
        EXPECT_TRUE(frame->close());
    }
    QSettings settings;
    EXPECT_EQ(settings.value("Settings/normalStateRect").toRect(), kNormal);
    EXPECT_TRUE(settings.value("Settings/isMaximized").toBool());
    EXPECT_FALSE(settings.value("Settings/FrameGeometry").toByteArray().isEmpty());

    MainWindowFrame next(nullptr, Qt::Window);
    // The new frame starts out maximized from the stored flag alone, before it is shown.
    EXPECT_TRUE(next.isMaximizedWindow());
    EXPECT_EQ(next.normalStateRect(), kNormal);
    // Restoring from maximized returns to the stored rectangle.
    next.showMaximized();
    EXPECT_EQ(next.geometry(), kNormal);
}

TEST_F(FrameTest, RefusedCloseStoresNothing) {
    auto frame = drawn_frame();
    m_held->refuse = true;
    // A refused close writes no setting at all.
    EXPECT_FALSE(frame->close());
    EXPECT_FALSE(QSettings().contains("Settings/normalStateRect"));
    EXPECT_FALSE(QSettings().contains("Settings/FrameGeometry"));
    m_held->refuse = false;
}

TEST_F(FrameTest, DraggingTheTitleBarMovesTheFrame) {
    auto frame = drawn_frame();
    TitleBar* bar = frame->titleBar();
    const QPoint start = frame->pos();
    send_mouse(bar, QEvent::MouseButtonPress, QPoint(60, 8), Qt::LeftButton, Qt::LeftButton);
    send_mouse(bar, QEvent::MouseMove, QPoint(90, 18), Qt::NoButton, Qt::LeftButton);
    // The frame moves by the pointer's delta, (90, 18) - (60, 8) = (30, 10).
    EXPECT_EQ(frame->pos(), start + QPoint(30, 10));
    send_mouse(bar, QEvent::MouseButtonRelease, QPoint(90, 18), Qt::LeftButton, Qt::NoButton);
    const QPoint dropped = frame->pos();
    send_mouse(bar, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(frame->pos(), dropped);  // released: no more moving

    // A maximized frame does not move.
    frame->showMaximized();
    const QPoint maximized = frame->pos();
    send_mouse(bar, QEvent::MouseButtonPress, QPoint(60, 8), Qt::LeftButton, Qt::LeftButton);
    send_mouse(bar, QEvent::MouseMove, QPoint(90, 18), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(frame->pos(), maximized);
}

TEST_F(FrameTest, EdgesShowResizeCursors) {
    struct Case {
        const char* name;
        QPoint (*at)(QSize);
        Qt::CursorShape cursor;
    };
    const Case kCases[] = {
        {"top-left", [](QSize) { return QPoint(1, 2); }, Qt::SizeFDiagCursor},
        {"bottom-right", [](QSize s) { return QPoint(s.width() - 1, s.height() - 3); },
         Qt::SizeFDiagCursor},
        {"bottom-left", [](QSize s) { return QPoint(0, s.height() - 1); }, Qt::SizeBDiagCursor},
        {"top-right", [](QSize s) { return QPoint(s.width() - 2, 0); }, Qt::SizeBDiagCursor},
        {"left", [](QSize s) { return QPoint(2, s.height() / 2); }, Qt::SizeHorCursor},
        {"right", [](QSize s) { return QPoint(s.width() - 1, s.height() / 2); }, Qt::SizeHorCursor},
        {"bottom", [](QSize s) { return QPoint(s.width() / 2, s.height() - 1); }, Qt::SizeVerCursor},
        {"inside", [](QSize s) { return QPoint(s.width() / 2, s.height() / 2); }, Qt::ArrowCursor},
        {"just off the grip", [](QSize) { return QPoint(3, 40); }, Qt::ArrowCursor},
    };
    auto frame = drawn_frame();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cursor is chosen on a hover move with no button held.
        send_mouse(frame.get(), QEvent::MouseMove, c.at(frame->size()), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(frame->cursor().shape(), c.cursor);
    }
}

TEST_F(FrameTest, DraggedEdgesResizeDownToTheMinimum) {
    struct Case {
        const char* name;
        QPoint grip;  // relative to the frame's size, see below
        QPoint move;
        QRect expected;
    };
    // grip: (0|1|2, 0|1|2) picks left/middle/right and top/middle/bottom.
    const Case kCases[] = {
        {"right edge wider", {2, 1}, {25, 0}, QRect(100, 120, 425, 300)},
        {"bottom-right corner", {2, 2}, {10, 20}, QRect(100, 120, 410, 320)},
        {"left edge narrower", {0, 1}, {30, 0}, QRect(130, 120, 370, 300)},
        {"top-left corner", {0, 0}, {-20, -10}, QRect(80, 110, 420, 310)},
        {"below the minimum width", {2, 1}, {-300, 0}, kNormal},
        {"below the minimum height", {1, 2}, {0, -250}, kNormal},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto frame = drawn_frame();
        const QSize s = frame->size();
        // For the 400 x 300 frame, grip 2 gives x = 399 * 2 / 2 = 399, the last column, grip 1
        // gives 199 and grip 0 gives 0.
        const QPoint at(c.grip.x() * (s.width() - 1) / 2, c.grip.y() * (s.height() - 1) / 2);
        // The hover move picks the edge before the press, as a real pointer would.
        send_mouse(frame.get(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        send_mouse(frame.get(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send_mouse(frame.get(), QEvent::MouseMove, at + c.move, Qt::NoButton, Qt::LeftButton);
        send_mouse(frame.get(), QEvent::MouseButtonRelease, at + c.move, Qt::LeftButton,
                   Qt::NoButton);
        EXPECT_EQ(frame->geometry(), c.expected);
    }
}

TEST_F(FrameTest, LeftEdgeFollowsThePointerOverSeveralMoves) {
    auto frame = drawn_frame();
    const QPoint at(0, 100);
    send_mouse(frame.get(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    send_mouse(frame.get(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // The frame moves with the pointer, which stays at local x 0.
    for (int i = 0; i < 3; ++i)
        send_mouse(frame.get(), QEvent::MouseMove, at + QPoint(10, 0), Qt::NoButton,
                   Qt::LeftButton);
    EXPECT_EQ(frame->geometry(), QRect(130, 120, 370, 300));
}

TEST_F(FrameTest, FullScreenTakesTheScreenAndReturnsToTheFormerState) {
    auto frame = drawn_frame();
    frame->setFullScreen(true);
    EXPECT_TRUE(frame->isFullScreenWindow());
    // Full screen takes the whole screen, not the available area used by maximize.
    EXPECT_EQ(frame->geometry(), frame->screen()->geometry());
    EXPECT_FALSE(frame->titleBar()->isVisible());
    EXPECT_FALSE(frame->handleMouse());

    frame->setFullScreen(false);
    EXPECT_FALSE(frame->isFullScreenWindow());
    EXPECT_EQ(frame->geometry(), kNormal);
    EXPECT_TRUE(frame->titleBar()->isVisible());

    // A maximized frame comes back maximized, not toggled to normal.
    frame->showMaximized();
    frame->setFullScreen(true);
    frame->setFullScreen(false);
    EXPECT_TRUE(frame->isMaximizedWindow());
    EXPECT_EQ(frame->geometry(), frame->screen()->availableGeometry());
    EXPECT_EQ(frame->normalStateRect(), kNormal);
}

TEST_F(FrameTest, SystemViewHidesTheTitleBarAndStopsEdgeHandling) {
    auto frame = drawn_frame();
    frame->setSystemView(true);
    // Switching one frame sets the static flag shared by all frames, which TearDown resets.
    EXPECT_TRUE(MainWindowFrame::systemView);
    EXPECT_FALSE(frame->titleBar()->isVisible());
    EXPECT_FALSE(frame->handleMouse());
    EXPECT_EQ(frame->contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST(TitleBar, ButtonsFollowTheWindowFlags) {
    struct Case {
        const char* name;
        Qt::WindowFlags flags;
        bool minimize, maximize, close, mayShow;
        int height;
    };
    const Case kCases[] = {
        {"plain window", Qt::Window, false, false, true, true, 22},
        {"all buttons", Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint, true,
         true, true, true, 22},
        {"customized, title only", Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
         false, false, false, true, TitleBar::kHeightWithoutClose},
        {"customized, no title", Qt::Window | Qt::CustomizeWindowHint, false, false, false, false,
         TitleBar::kHeightWithoutClose},
        {"dialog", Qt::Dialog, false, false, true, true, 22},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The flags as an override: Qt adds the default hints to a window's own.
        QWidget window(nullptr, Qt::Window);
        auto* bar = new TitleBar(&window, TitleBar::DialogBar);
        // The override only takes effect on update(), before the window is shown.
        bar->setFlags(c.flags);
        bar->update();
        window.show();
        bar->show();
        EXPECT_EQ(bar->getMaxButton()->isVisible(), c.maximize);
        EXPECT_EQ(bar->findChild<QPushButton*>("minimize")->isVisible(), c.minimize);
        EXPECT_EQ(bar->getCloseButton()->isVisible(), c.close);
        EXPECT_EQ(bar->mayShow(), c.mayShow);
        EXPECT_EQ(bar->isVisible(), c.mayShow);
        EXPECT_EQ(bar->height(), c.height);
    }
}

TEST(TitleBar, OverrideFlagsAndCloseOnlyKind) {
    QWidget window(nullptr, Qt::Window);
    window.setWindowTitle("Scene");
    auto* bar = new TitleBar(&window, TitleBar::DialogBar);
    bar->setFlags(Qt::Window | Qt::WindowMinMaxButtonsHint);
    // Empty flags are no override, so the min and max buttons set above stay.
    bar->setFlags({});  // ignored
    bar->update();
    window.show();
    EXPECT_TRUE(bar->getMaxButton()->isVisible());
    // The title label mirrors the owning window's title.
    EXPECT_EQ(bar->findChild<QLabel*>("title")->text(), "Scene");

    auto* closeOnly = new TitleBar(&window, TitleBar::CloseOnlyBar);
    closeOnly->show();
    EXPECT_TRUE(closeOnly->getCloseButton()->isVisible());
    EXPECT_FALSE(closeOnly->getMaxButton()->isVisible());
    // It never moves the window, and its double click is not taken.
    const QPoint start = window.pos();
    send_mouse(closeOnly, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    send_mouse(closeOnly, QEvent::MouseMove, QPoint(40, 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.pos(), start);
    bool doubled = false;
    // The signal is connected before the double click, so a false flag means the bar never emitted
    // it.
    QObject::connect(closeOnly, &TitleBar::doubleClicked, [&] { doubled = true; });
    send_mouse(closeOnly, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton,
               Qt::LeftButton);
    EXPECT_FALSE(doubled);
}

}  // namespace
