// The Free Rotate dialog in the real main window with the view's line tool:
// the angle the line gives in each mode, the angle kept when the line has
// none, one commit per OK click, and the round trip from its tool-bar
// button to one undo step.

#include "ui/operations/geometry/free_rotate_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "editor/support/real_dialog_fixture.h"
#include "ui/view/gl_scene.h"
#include "ui/view/tools/tool_free_rotate.h"

namespace {

using e_type = _operation_ui::e_operation_type;

float stepAngle(const _operation_ui& op) {
    const auto steps = op.get_operation_list();
    EXPECT_EQ(steps.size(), 1);
    EXPECT_EQ(steps.front().get_name_driver(), "rotate");
    return steps.front().get_parameters().get_float("rotate.angle");
}

class FreeRotateDialog : public RealDialogTest {
protected:
    // The dialog from its tool-bar button, with the line tool of the view.
    freeRotateDlg* openFromToolBar() {
        openPhoto(400, 300);
        return clickToolButton<freeRotateDlg>("Free Rotate");
    }
    toolFreeRotate& tool() const { return *window->view()->getFreeRotateTool(); }
    // A new line from p1 to p2, drawn as the mouse draws it.
    void drawLine(QPoint p1, QPoint p2) {
        tool().mousePressEvent(p2);
        tool().mouseMoveEvent(p1);
        tool().mouseReleaseEvent(p1);
    }
};

TEST_F(FreeRotateDialog, TheFormAndItsFrame) {
    freeRotateDlg* dlg = openFromToolBar();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Free Rotate");
    EXPECT_EQ(dlg->size(), QSize(220, 220));
    EXPECT_EQ(dlg->groupBox->title(), "Align image to the line");
    EXPECT_TRUE(dlg->radioAutomatic->isChecked());
    EXPECT_EQ(dlg->rotateMode(), freeRotateAutomatic);
    EXPECT_FALSE(dlg->findChild<QCheckBox*>("previewButton")->isVisible());
    EXPECT_FALSE(dlg->findChild<QPushButton*>("toolButtonPresets")->isVisible());
    EXPECT_TRUE(dlg->okButton()->isEnabled());
    EXPECT_EQ(window->view()->currentTool(), toolFreeRotateLine);
    dlg->close();
}

// dx = 100, dy = 10: the mode re-reads the line and the dialog takes the
// angle the tool sends back.
TEST_F(FreeRotateDialog, TheModeChoosesHowTheLineIsRead) {
    freeRotateDlg* dlg = openFromToolBar();
    ASSERT_NE(dlg, nullptr);
    QSignalSpy modes(dlg, &freeRotateDlg::changedRotateMode);
    drawLine({100, 100}, {200, 110});
    struct Case {
        QRadioButton* radio;
        enumFreeRotateMode mode;
        float degrees;
    };
    const Case kCases[] = {{dlg->radioHorizontal, freeRotateHorizontal, 5.71f},
                           {dlg->radioVertical, freeRotateVertical, -84.29f},
                           {dlg->radioAutomatic, freeRotateAutomatic, 5.71f}};
    int emitted = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.mode);
        QTest::mouseClick(c.radio, Qt::LeftButton);
        EXPECT_EQ(modes.count(), ++emitted) << "one mode change per choice";
        EXPECT_EQ(dlg->rotateMode(), c.mode);
        EXPECT_EQ(tool().rotateMode(), c.mode);
        EXPECT_NEAR(dlg->angle(), c.degrees, 0.005f);
    }
    const _operation_ui op = dlg->_get_operations();
    EXPECT_EQ(op.get_type(), e_type::OT_FREE_ROTATE);
    EXPECT_NEAR(stepAngle(op), 5.71f, 0.005f);
    EXPECT_EQ(op.getRecipe(), "Free Rotate(5.711\u00B0)");
    dlg->close();
}

// A line without direction, or an angle that is no number, leaves the last
// finite angle in place.
TEST_F(FreeRotateDialog, AnAngleThatIsNoNumberIsNotTaken) {
    freeRotateDlg* dlg = openFromToolBar();
    ASSERT_NE(dlg, nullptr);
    dlg->changingRotateAngle(2.5f);
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        dlg->changingRotateAngle(bad);
        EXPECT_EQ(dlg->angle(), 2.5f);
    }
    EXPECT_EQ(dlg->_get_operations().getRecipe(), "Free Rotate(2.500\u00B0)");
    dlg->close();
}

TEST_F(FreeRotateDialog, OkOnTheUntouchedLineRotatesByZeroOnce) {
    freeRotateDlg* dlg = openFromToolBar();
    ASSERT_NE(dlg, nullptr);
    QPointer<freeRotateDlg> alive(dlg);
    const size_t undo = undoCount();
    std::vector<_operation_ui> commits;
    QObject::connect(dlg, &operationBaseDlg::operationOk, [&](const _operation_ui& op) { commits.push_back(op); });
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(commits.size(), 1u) << "one click commits once";
    const _operation_ui& op = commits.front();
    EXPECT_EQ(stepAngle(op), 0.f);
    EXPECT_EQ(op.getRecipe(), "Free Rotate(0.000\u00B0)");
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(undoCount(), undo + 1);
    EXPECT_EQ(lastRecipe(), "Free Rotate(0.000\u00B0)");
    EXPECT_EQ(window->undoManager()->get_undo_operation(), e_type::OT_FREE_ROTATE);
}

TEST_F(FreeRotateDialog, ADrawnLineIsRotatedLevelInOneStep) {
    freeRotateDlg* dlg = openFromToolBar();
    ASSERT_NE(dlg, nullptr);
    const size_t undo = undoCount();
    drawLine({100, 100}, {300, 120});
    QTest::keyClick(dlg, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(undoCount(), undo + 1);
    EXPECT_EQ(lastRecipe(), "Free Rotate(5.711\u00B0)");
    EXPECT_NE(window->undoManager()->get_current(), nullptr);
}

}  // namespace
