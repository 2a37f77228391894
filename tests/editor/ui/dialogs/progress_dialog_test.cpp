// The progress window: Cancel is the only way to cancel, the bar's busy mode
// and the reset between tasks, and Qt's style sheets still see it go.

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QCloseEvent>
#include <QSpontaneKeyEvent>

#include <gtest/gtest.h>

#include "ui/dialogs/progress_dialog.h"

namespace {

class ProgressDialog : public testing::Test {
protected:
    progressDialog dialog{"Saving", "Cancel", 0, 99, nullptr,
                          Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint};
    QPushButton* cancel_button() { return dialog.findChild<QPushButton*>(); }
    QProgressBar* bar() { return dialog.findChild<QProgressBar*>(); }
};

TEST_F(ProgressDialog, StartsWindowModalWithCancelEnabled) {
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    ASSERT_NE(cancel_button(), nullptr);
    EXPECT_EQ(cancel_button()->text(), "Cancel");
    EXPECT_TRUE(cancel_button()->isEnabled());
    EXPECT_EQ(bar()->minimum(), 0);
    EXPECT_EQ(bar()->maximum(), 99);
    EXPECT_FALSE(dialog.dialogWasCanceled());
    EXPECT_EQ(dialog.labelText(), "Saving");
}

TEST_F(ProgressDialog, CancelIsReportedOncePerTask) {
    QSignalSpy canceled(&dialog, &progressDialog::progressDialogCanceled);
    dialog.show();
    QTest::mouseClick(cancel_button(), Qt::LeftButton);
    QTest::mouseClick(cancel_button(), Qt::LeftButton);
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_TRUE(dialog.dialogWasCanceled());
    EXPECT_FALSE(cancel_button()->isEnabled());
    EXPECT_EQ(dialog.labelText(), "Canceling...");
    EXPECT_TRUE(dialog.isVisible());

    // The flag outlives the window until the next task clears it.
    dialog.close();
    dialog.reset();
    EXPECT_TRUE(dialog.dialogWasCanceled());
    dialog.setDialogWasCanceled(false);
    EXPECT_FALSE(dialog.dialogWasCanceled());
}

TEST_F(ProgressDialog, EscapeAndCloseRequestsNeitherCancelNorClose) {
    QSignalSpy canceled(&dialog, &progressDialog::progressDialogCanceled);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QCloseEvent request;  // as the window system sends it
    QSpontaneKeyEvent::setSpontaneous(&request);
    static_cast<QObject&>(dialog).event(&request);  // sendEvent would clear the flag
    EXPECT_TRUE(dialog.isVisible());

    EXPECT_EQ(canceled.count(), 0);
    EXPECT_FALSE(dialog.dialogWasCanceled());
    EXPECT_TRUE(cancel_button()->isEnabled());

    // The runner's own close still closes it.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.dialogWasCanceled());
}

TEST_F(ProgressDialog, BusyModeGivesTheRangeBack) {
    dialog.setBusyProgress(true);
    EXPECT_EQ(bar()->minimum(), 0);
    EXPECT_EQ(bar()->maximum(), 0);
    dialog.setBusyProgress(false);
    EXPECT_EQ(bar()->minimum(), 0);
    EXPECT_EQ(bar()->maximum(), 99);

    progressDialog shifted("", "Stop", 5, 40, nullptr, Qt::Dialog);
    shifted.setBusyProgress(true);
    shifted.setBusyProgress(false);
    EXPECT_EQ(shifted.minimum(), 5);
    EXPECT_EQ(shifted.maximum(), 40);
}

TEST_F(ProgressDialog, ResetEnablesCancelAgain) {
    dialog.enableCancel(false);
    EXPECT_FALSE(cancel_button()->isEnabled());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.reset();
    EXPECT_TRUE(cancel_button()->isEnabled());
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
}

// Under a theme's style sheet Qt keeps what it worked out for the window
// until the window's destroyed(): that watch must stay, or the next theme
// switch walks a window that has gone.
TEST_F(ProgressDialog, LeavesQtsWatchOnItsEndUnderAStyleSheet) {
    struct watchedDialog : progressDialog {
        using progressDialog::progressDialog;
        int endWatchers() const { return receivers(SIGNAL(destroyed(QObject*))); }
    };
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet("QProgressBar { color: red; }");
    {
        watchedDialog watched("Saving", "Cancel", 0, 99, nullptr, Qt::Dialog);
        EXPECT_GT(watched.endWatchers(), 0);
    }
    qApp->setStyleSheet(before);
}

}  // namespace
