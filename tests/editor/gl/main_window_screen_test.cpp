// The shown main window under Xvfb: where a hosted dialog appears, full
// screen and the keys that leave it, the space bar's temporary hand, the
// context menus and the view's background per theme.

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "editor/support/main_window_fixture.h"
#include "ui/window/c_popup_menu.h"
#include "ui/view/gl_scene.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui/window/theme_menu.h"
#include "ui/status_bar/u_status_bar.h"

namespace {

using e_type = _operation_ui::e_operation_type;

// An operation dialog with nothing of its own.
struct emptyDialog : operationBaseDlg {
    using operationBaseDlg::operationBaseDlg;
    _operation_ui _get_operations() override { return _operation_ui(getType()); }
};

class MainWindowScreen : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->resize(1000, 700);
        window->QWidget::show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->openImage(jpeg("photo.jpg", 640, 480), vov::ui::common_types::WB_DEFAULT);
        QTest::qWait(50);
    }
    void TearDown() override {
        themeMenu(nullptr).theme(themeMenu::THEME_SYSTEM);
        MainWindowTest::TearDown();
    }
    // Runs `look` on the popup menu once it is up, then closes it.
    static void whenPopupShows(std::function<void(QWidget*)> look) {
        QTimer::singleShot(100, [look] {
            QWidget* popup = QApplication::activePopupWidget();
            look(popup);
            if (popup) popup->close();
        });
    }
    static QStringList visibleTexts(QWidget* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) texts << a->text();
        return texts;
    }
};

TEST_F(MainWindowScreen, AFirstStartTakesMostOfTheScreenAndShowsTheWholeToolBar) {
    // No stored geometry (the fixture's settings are empty).
    MainWindow fresh;
    fresh.QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(fresh.width(), available.width() * 0.85, 2);
    EXPECT_NEAR(fresh.height(), available.height() * 0.85, 2);
    for (QAction* a : fresh.operationActionList()) {
        QWidget* button = fresh.operationsToolBar()->widgetForAction(a);
        ASSERT_NE(button, nullptr) << a->text().toStdString();
        EXPECT_TRUE(button->isVisible()) << a->text().toStdString() << " is folded away";
    }
}

// A dialog opens beside the tool bar, level with its button, covering
// neither; one too large for the room there is pulled back inside the
// screen that holds the window.
TEST_F(MainWindowScreen, DialogSitsBesideItsButtonAndStaysOnTheScreen) {
    QToolBar* bar = window->operationsToolBar();
    QAction* from = operationAction("Tint");
    const QRect button = bar->actionGeometry(from);
    ASSERT_FALSE(button.isEmpty());
    const QRect barArea(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const QPoint level = bar->mapToGlobal(button.topLeft());
    const QRect screen = window->screen()->availableGeometry();

    struct Case {
        const char* name;
        QSize size;
        QPoint at;
    };
    const Case kCases[] = {
        {"small", {200, 120}, {barArea.right() + 1, level.y()}},
        {"wider than the room right of the tool bar", {screen.width() - barArea.right() + 50, 120},
         {screen.right() - (screen.width() - barArea.right() + 50) + 1, level.y()}},
        {"taller than the room below the button", {200, screen.height() - level.y() + 50},
         {barArea.right() + 1, screen.bottom() - (screen.height() - level.y() + 50) + 1}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto* dlg = new emptyDialog(window.get(), e_type::OT_TINT);
        dlg->resize(c.size);
        window->createOperationDlg(dlg, from);
        EXPECT_EQ(dlg->frameGeometry().topLeft(), c.at);
        EXPECT_TRUE(screen.contains(dlg->frameGeometry()));
        if (c.size.width() < 300) { EXPECT_FALSE(dlg->frameGeometry().intersects(barArea)); }
        dlg->close();
    }
}

TEST_F(MainWindowScreen, DoubleClickEntersFullScreenAndEscapeReturnsToTheMaximizedWindow) {
    window->showMaximized();
    QTest::qWait(50);
    ASSERT_TRUE(window->isMaximized());
    const auto chrome = [&](bool shown) {
        EXPECT_EQ(window->operationsToolBar()->isVisible(), shown);
        EXPECT_EQ(window->menuBar()->isVisible(), shown);
        EXPECT_EQ(window->uStatusBar()->isVisible(), shown);
        EXPECT_EQ(window->view()->visibleScrollBars(), shown);
    };
    // Leaving full screen shows the tool bar even when the user had hidden it.
    window->operationsToolBar()->hide();

    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    emit window->view()->mouseDoubleClick(&click);
    QTest::qWait(50);
    EXPECT_TRUE(window->isFullScreen());
    chrome(false);

    QTest::keyClick(window->view(), Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_TRUE(window->isMaximized());
    chrome(true);

    // The popup's Fullscreen entry toggles the same way.
    window->popupMenu()->getActionFullscreen()->trigger();
    EXPECT_TRUE(window->isFullScreen());
    window->popupMenu()->getActionFullscreen()->trigger();
    EXPECT_FALSE(window->isFullScreen());
}

TEST_F(MainWindowScreen, HoldingSpaceLendsTheHandAndReleasingItGivesTheToolBack) {
    window->setCurrentPipetteTool(toolCropRectangle, true);
    QWidget* target = window->view();
    QTest::keyPress(target, Qt::Key_Space);
    EXPECT_EQ(window->view()->currentTool(), toolHand);
    // Repeats while the bar is held change nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(target, &repeat);
    EXPECT_EQ(window->view()->currentTool(), toolHand);
    QTest::keyRelease(target, Qt::Key_Space);
    EXPECT_EQ(window->view()->currentTool(), toolCropRectangle);
}

TEST_F(MainWindowScreen, RightClicksShowTheWindowViewAndFullScreenMenus) {
    // Outside the view: the popup without the view's entries (which leaves
    // none of its own).
    whenPopupShows([](QWidget*) {});
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), window->mapToGlobal(QPointF(5, 5)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &press);
    EXPECT_FALSE(window->popupMenu()->getActionZoomIn()->isVisible());
    EXPECT_FALSE(window->popupMenu()->getActionFullscreen()->isVisible());
    QTest::qWait(150);

    // On the view: with them.
    QStringList onView;
    whenPopupShows([&](QWidget* popup) { if (popup) onView = visibleTexts(popup); });
    window->sceneMouseRightButtonClick(window->view()->mapToGlobal(QPoint(20, 20)));
    EXPECT_TRUE(onView.contains("Zoom In"));

    // In full screen the view offers the window's menus instead.
    window->setFullScreen(true);
    QTest::qWait(50);
    QStringList full;
    whenPopupShows([&](QWidget* popup) { if (popup) full = visibleTexts(popup); });
    window->sceneMouseRightButtonClick(window->view()->mapToGlobal(QPoint(20, 20)));
    window->setFullScreen(false);
    EXPECT_EQ(full.mid(0, 5), QStringList({"&File", "&Edit", "&View", "&Recipe", "Operations"}));
}

TEST_F(MainWindowScreen, TheViewBackgroundFollowsTheTheme) {
    ASSERT_TRUE(window->closeImage());
    struct Case {
        int theme;
        QRgb colour;
    };
    // As the user picks them in View > Display Theme.
    for (const Case& c : {Case{themeMenu::THEME_LIGHT_GREY, qRgb(210, 211, 212)},
                          Case{themeMenu::THEME_SYSTEM, qRgb(128, 128, 128)},
                          Case{themeMenu::THEME_DARK, qRgb(62, 60, 59)}}) {
        SCOPED_TRACE(c.theme);
        const char* names[] = {"Dark Color Theme", "Light Gray Theme", "System Theme"};
        QAction* pick = nullptr;
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == names[c.theme]) pick = a;
        ASSERT_NE(pick, nullptr);
        pick->trigger();
        const QImage shot = window->view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), c.colour);
    }
}

TEST_F(MainWindowScreen, ResizingKeepsTheFitZoomCurrent) {
    // Opening the photograph fitted it.
    ASSERT_TRUE(window->uStatusBar()->isZoomToFit());
    const float before = window->view()->getScale();
    window->resize(700, 500);
    QTest::qWait(100);
    EXPECT_LT(window->view()->getScale(), before);
    EXPECT_FLOAT_EQ(window->view()->getScale(), window->view()->getZoomToFitValue());
}

}  // namespace

namespace {

// Escape and Return while a drop-down list of an operation dialog is open
// are the list's: Escape closes only the list, keeping the dialog and its
// settings; Return picks the entry. With no list open Escape cancels.
TEST_F(MainWindowScreen, KeysInAnOpenListStayInTheList) {
    struct Case {
        const char* operation;
        int key;
        int moved;  // entries down before the key
        bool picked;
    };
    const Case kCases[] = {
        {"Crop", Qt::Key_Escape, 1, false},
        {"Resize", Qt::Key_Escape, 1, false},
        {"White Balance", Qt::Key_Escape, 1, false},
        {"Crop", Qt::Key_Return, 1, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.operation) + (c.key == Qt::Key_Escape ? " Escape" : " Return"));
        operationAction(c.operation)->trigger();
        const QPointer<operationBaseDlg> dlg = window->operationDialog();
        ASSERT_FALSE(dlg.isNull());
        QTest::qWait(100);
        QComboBox* list = nullptr;
        for (QComboBox* combo : dlg->findChildren<QComboBox*>())
            if (!list && combo->isVisible() && combo->isEnabled()) list = combo;
        ASSERT_NE(list, nullptr);
        const int before = list->currentIndex();
        list->showPopup();
        QTest::qWait(200);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        for (int i = 0; i < c.moved; ++i) QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Down);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key(c.key));
        QTest::qWait(200);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list is closed";
        ASSERT_FALSE(dlg.isNull()) << "the dialog stays";
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(list->currentIndex(), c.picked ? before + c.moved : before);

        // No list open: Escape is the dialog's Cancel.
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Escape);
        QTest::qWait(100);
        EXPECT_TRUE(dlg.isNull() || !dlg->isVisible());
        EXPECT_EQ(window->operationDialog(), nullptr);
    }
}

}  // namespace
