/*
 * Checks DialogFrame, which adopts a dialog and takes over its title, modality, minimum size and
 * geometry. The static systemView picks the platform's decoration, with the title bar hidden and
 * no mouse handling of its own, or drawn chrome: frameless, with the title bar's height added
 * above the dialog and to its minimum and fixed sizes. Closing the frame goes through the dialog's
 * closeEvent, so a refusal keeps the frame open. setupFixedSizes pins buttons that sit directly on
 * a form to their current size.
 */
#include <QCloseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include "ui/frame/dialog_frame.h"
#include "ui/frame/title_bar.h"

namespace {

// Sets the properties the frame is expected to copy; refuse lets a test veto closing.
class adoptedDialog : public QDialog {
public:
    adoptedDialog() {
        setWindowTitle("Resize");
        setWindowModality(Qt::ApplicationModal);
        setMinimumSize(200, 100);
        setGeometry(150, 160, 240, 120);
    }
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (refuse) event->ignore();
    }
};

class DialogFrameTest : public testing::Test {
protected:
    // systemView is static and shared by every frame, so each test leaves it at the platform
    // decoration.
    void TearDown() override { DialogFrame::systemView = true; }
};

TEST_F(DialogFrameTest, AdoptsTheDialogsPropertiesUnderThePlatformsDecoration) {
    DialogFrame frame(nullptr, Qt::Dialog);
    auto* dialog = new adoptedDialog;
    frame.addWindow(dialog);
    EXPECT_EQ(frame.getWindow(), dialog);
    EXPECT_EQ(frame.windowTitle(), "Resize");
    EXPECT_EQ(frame.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(frame.minimumSize(), QSize(200, 100));
    EXPECT_EQ(frame.pos(), QPoint(150, 160));
    EXPECT_EQ(frame.size(), QSize(240, 120));
    EXPECT_TRUE(frame.isSystemView());
    EXPECT_FALSE(frame.titleBar()->isVisibleTo(&frame));
    EXPECT_FALSE(frame.handleMouse());
}

TEST_F(DialogFrameTest, DrawnChromeMakesRoomForTheTitleBar) {
    DialogFrame::systemView = false;
    DialogFrame frame(nullptr, Qt::Dialog);
    auto* dialog = new adoptedDialog;
    frame.addWindow(dialog);
    frame.show();
    const int h = frame.titleBar()->height();
    ASSERT_GT(h, 0);
    EXPECT_FALSE(frame.isSystemView());
    EXPECT_TRUE(frame.titleBar()->isVisible());
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Only the height grows by the title bar; the position and width stay as the dialog had them.
    EXPECT_EQ(frame.geometry(), QRect(150, 160, 240, 120 + h));
    EXPECT_EQ(frame.minimumHeight(), 100 + h);

    frame.alignDialog();
    // alignDialog puts the dialog just below the title bar at its own size.
    EXPECT_EQ(dialog->pos(), QPoint(0, h));
    EXPECT_EQ(dialog->size(), QSize(240, 120));

    frame.setFixedSize(QSize(300, 200));
    // A fixed size given for the dialog gets the title bar's height added.
    EXPECT_EQ(frame.size(), QSize(300, 200 + h));

    // Back to the platform's decoration: the room goes again.
    frame.setFixedSize(QSize(240, 120));
    // The fixed size is lifted again so that switching back can shrink the minimum, which drops
    // from 100 + h to 100.
    frame.setMinimumSize(0, 100 + h);
    frame.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frame.setSystemView(true);
    EXPECT_FALSE(frame.titleBar()->isVisible());
    EXPECT_EQ(frame.minimumHeight(), 100);
    EXPECT_FALSE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(DialogFrameTest, RefusedCloseKeepsTheFrame) {
    DialogFrame frame(nullptr, Qt::Dialog);
    auto* dialog = new adoptedDialog;
    frame.addWindow(dialog);
    frame.show();
    dialog->refuse = true;
    // The dialog's ignored closeEvent makes close() fail and keeps the frame shown.
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    dialog->refuse = false;
    EXPECT_TRUE(frame.close());
}

TEST_F(DialogFrameTest, FixedSizesKeepTheButtonsAsTheyAre) {
    QWidget form;
    auto* ok = new QPushButton("OK", &form);
    ok->resize(81, 27);
    QWidget inner(&form);
    auto* nested = new QPushButton("Nested", &inner);
    nested->resize(50, 20);
    DialogFrame::setupFixedSizes(&form);
    EXPECT_EQ(ok->minimumSize(), QSize(81, 27));
    EXPECT_EQ(ok->maximumSize(), QSize(81, 27));
    // A button inside a child widget is left alone, its maximum still unlimited.
    EXPECT_EQ(nested->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

}  // namespace
