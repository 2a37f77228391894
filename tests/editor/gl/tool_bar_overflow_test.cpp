// The operations tool bar in a window too short for all of its actions:
// in every theme an overflow button shows, large enough to see and drawn in
// colours that stand out from the tool bar, and a click on it brings every
// action that did not fit into reach. Its style outlives the tool bar.

#include <QImage>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>

#include <gtest/gtest.h>

#include "editor/support/main_window_fixture.h"
#include "ui/window/theme_menu.h"
#include "ui/window/tool_bar_overflow_style.h"

namespace {

class ToolBarOverflow : public MainWindowTest {
protected:
    void TearDown() override {
        themeMenu(nullptr).theme(themeMenu::THEME_SYSTEM);
        MainWindowTest::TearDown();
    }
};

// Pixels of the picture whose brightness differs from its corner's (the
// tool bar's background around the button) by more than a quarter.
int standingOut(const QImage& picture) {
    const int background = qGray(picture.pixel(0, 0));
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (std::abs(qGray(picture.pixel(x, y)) - background) > 64) ++count;
    return count;
}

TEST_F(ToolBarOverflow, EveryActionStaysReachableInAShortWindow) {
    struct Case {
        const char* name;
        int theme;
    };
    const Case kCases[] = {{"dark", themeMenu::THEME_DARK},
                           {"light grey", themeMenu::THEME_LIGHT_GREY},
                           {"system", themeMenu::THEME_SYSTEM}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        themeMenu(nullptr).theme(c.theme);
        ASSERT_EQ(themeMenu::currentTheme(), c.theme) << "the theme's style sheet is beside the program";
        MainWindow shown;
        shown.resize(640, 480);
        shown.QWidget::show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        QToolBar* bar = shown.operationsToolBar();
        auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
        ASSERT_NE(more, nullptr);
        ASSERT_TRUE(more->isVisible()) << "the window is too short for every action";
        EXPECT_GE(more->height(), toolBarOverflowStyle::kExtent);
        EXPECT_GE(standingOut(bar->grab(more->geometry().adjusted(-2, -2, 2, 2)).toImage()), 6)
            << "the overflow button is seen";

        int folded = 0;
        for (QAction* a : shown.operationActionList())
            if (!bar->widgetForAction(a)->isVisible()) ++folded;
        EXPECT_GT(folded, 0);
        QTest::mouseClick(more, Qt::LeftButton);
        const auto allShown = [&] {
            for (QAction* a : shown.operationActionList())
                if (!bar->widgetForAction(a)->isVisible()) return false;
            return true;
        };
        // Generous: a loaded two-core machine under the sanitizers maps the
        // expanded bar slowly; the wait ends as soon as it shows.
        EXPECT_TRUE(QTest::qWaitFor(allShown, 10000)) << "the click brings the folded actions";
    }
}

// The tool bar's style is still there for each widget of the tool bar as
// it goes: Qt's style-sheet machinery goes on calling it while the bar's
// buttons are taken down, and after it.
TEST_F(ToolBarOverflow, TheStyleOutlivesEveryWidgetOfTheToolBar) {
    QToolBar* bar = window->operationsToolBar();
    // Wherever it is kept.
    QList<toolBarOverflowStyle*> styles = bar->findChildren<toolBarOverflowStyle*>();
    styles += qApp->findChildren<toolBarOverflowStyle*>();
    ASSERT_FALSE(styles.isEmpty());
    const QPointer<toolBarOverflowStyle> style(styles.front());
    int orphans = 0;
    const QList<QWidget*> widgets = bar->findChildren<QWidget*>();
    for (QWidget* w : widgets)
        QObject::connect(w, &QObject::destroyed, [&style, &orphans] { orphans += style.isNull() ? 1 : 0; });
    window.reset();
    EXPECT_EQ(orphans, 0) << "of " << widgets.size() << " widgets";
    EXPECT_FALSE(style.isNull());
}

}  // namespace
