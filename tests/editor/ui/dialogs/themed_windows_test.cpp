/*
 * Checks two themed windows. Calling disableResizing on a CustomDialog shrinks its size grip to
 * zero while the grip stays enabled and the dialog keeps an Expanding size policy both ways. A
 * CustomMessageBox built with no buttons offers a single Ok button and keeps its title and text.
 */
#include <QPushButton>
#include <QSizeGrip>
#include <gtest/gtest.h>

#include "ui/dialogs/custom_dialog.h"
#include "ui/dialogs/custom_message_box.h"

TEST(ThemedWindows, DisableResizingHidesTheGripButKeepsExpanding) {
    CustomDialog dialog(nullptr);
    dialog.disableResizing();
    const auto* grip = dialog.findChild<QSizeGrip*>();
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->size(), QSize(0, 0));
    EXPECT_EQ(grip->minimumSize(), QSize(0, 0));
    EXPECT_EQ(grip->maximumSize(), QSize(0, 0));
    EXPECT_TRUE(dialog.isSizeGripEnabled());
    EXPECT_EQ(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST(ThemedWindows, MessageBoxWithoutButtonsOffersOk) {
    CustomMessageBox box(QMessageBox::Critical, "Error", "Can't save image", QMessageBox::NoButton,
                         nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // QMessageBox adds its default Ok button when it is shown, so the button list is checked only
    // after show().
    box.show();
    ASSERT_EQ(box.buttons().size(), 1);
    EXPECT_EQ(box.standardButton(box.buttons().front()), QMessageBox::Ok);
    EXPECT_EQ(box.windowTitle(), "Error");
    EXPECT_EQ(box.text(), "Can't save image");
    box.hide();
}
