// The Resize dialog opened from its tool-bar action in the real main window.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/presets/preset_item.h"
#include "core/operations/resize_operation.h"
#include "editor/support/main_window_fixture.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/operations/geometry/resize_dlg.h"

namespace {

// Opens a JPEG of the given size, triggers the Resize action and returns the window's operation
// dialog; the cast yields null if that dialog is no resizeDlg, which each test asserts on.
class ResizeDialog : public MainWindowTest {
protected:
    resizeDlg* open(int w = 3000, int h = 2000) {
        window->openImage(jpeg("resize.jpg", w, h), vov::ui::common_types::WB_DEFAULT);
        operationAction("Resize")->trigger();
        return qobject_cast<resizeDlg*>(window->operationDialog());
    }
    // Clears and then types character by character, so the dialog sees user edits rather than a
    // program write.
    static void type(editValidatorInt* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // setCurrentIndex alone does not emit activated, which Qt keeps for user choices, so it is
    // emitted by hand to run the dialog's unit-change handling.
    static void unit(resizeDlg* dlg, int index) {
        dlg->unitList()->setCurrentIndex(index);
        emit dlg->unitList()->activated(index);
    }
    // Both fields as "width height", e.g. "1000 667".
    static QString shown(resizeDlg* dlg) { return dlg->widthEdit()->text() + " " + dlg->heightEdit()->text(); }
    // checkButtons() is called first so the OK state matches the current values right away.
    static bool okEnabled(resizeDlg* dlg) {
        dlg->checkButtons();
        return dlg->findChild<QPushButton*>("okButton")->isEnabled();
    }
};

TEST_F(ResizeDialog, ConstrainedTypingKeepsTheProportions) {
    resizeDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    // A freshly opened dialog shows the image's own size, so there is nothing to resize and OK is
    // off.
    EXPECT_FALSE(okEnabled(dlg)) << "nothing to do yet";
    struct Case {
        int unit;
        bool width;
        const char* typed;
        const char* shown;
        const char* prediction;
    };
    // On the 3000 x 2000 image, a width of 1000 px gives 1000 * 2000 / 3000 = 666.7, shown as 667;
    // a height of 1000 gives width 1500; 50 % on either side gives 50 50 and a predicted 1500 x
    // 1000 px, while pixels show no prediction.
    const Case kCases[] = {
        {resizeOperation::UNIT_PIXELS, true, "1000", "1000 667", ""},
        {resizeOperation::UNIT_PIXELS, false, "1000", "1500 1000", ""},
        {resizeOperation::UNIT_PERCENT, true, "50", "50 50", "1500 x 1000 px"},
        {resizeOperation::UNIT_PERCENT, false, "50", "50 50", "1500 x 1000 px"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        // Each case sets the unit first, so it starts from the image size in that unit and earlier
        // typing is not carried over.
        unit(dlg, c.unit);
        type(c.width ? dlg->widthEdit() : dlg->heightEdit(), c.typed);
        EXPECT_EQ(shown(dlg), c.shown);
        EXPECT_EQ(dlg->predictionLabel()->text(), c.prediction);
        EXPECT_TRUE(okEnabled(dlg));
    }
}

TEST_F(ResizeDialog, SwitchingTheUnitOrTheConstraintStartsFromTheImage) {
    resizeDlg* dlg = open();
    unit(dlg, resizeOperation::UNIT_PERCENT);
    EXPECT_EQ(shown(dlg), "100 100");
    // In percent both fields allow up to 300; in pixels the limits are three times the image
    // sides, 9000 and 6000, and the prediction is cleared.
    EXPECT_EQ(dlg->widthEdit()->maximum(), 300);
    EXPECT_EQ(dlg->heightEdit()->maximum(), 300);
    EXPECT_EQ(dlg->predictionLabel()->text(), "3000 x 2000 px");
    unit(dlg, resizeOperation::UNIT_PIXELS);
    EXPECT_EQ(shown(dlg), "3000 2000");
    EXPECT_EQ(dlg->widthEdit()->maximum(), 9000);
    EXPECT_EQ(dlg->heightEdit()->maximum(), 6000);
    EXPECT_EQ(dlg->predictionLabel()->text(), "");

    // Unchecking the constraint lets the two sides be typed apart; checking it again puts back the
    // image size, 3000 2000, which leaves nothing to do and OK off.
    dlg->constrainBox()->click();
    type(dlg->widthEdit(), "1200");
    type(dlg->heightEdit(), "500");
    EXPECT_EQ(shown(dlg), "1200 500");
    dlg->constrainBox()->click();
    EXPECT_EQ(shown(dlg), "3000 2000");
    EXPECT_FALSE(okEnabled(dlg));
}

// Picking, from the unit list, the unit already chosen is no switch: the
// size typed stays, and so does OK.
TEST_F(ResizeDialog, PickingTheChosenUnitAgainKeepsTheTypedSize) {
    resizeDlg* dlg = open();
    struct Case {
        int unit;
        const char* typed;
        const char* shown;
        const char* prediction;
    };
    const Case kCases[] = {
        {resizeOperation::UNIT_PIXELS, "1000", "1000 667", ""},
        {resizeOperation::UNIT_PERCENT, "50", "50 50", "1500 x 1000 px"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        unit(dlg, c.unit);
        type(dlg->widthEdit(), c.typed);
        // The same unit is chosen a second time after typing; the expected values are those of the
        // first pass.
        unit(dlg, c.unit);
        EXPECT_EQ(shown(dlg), c.shown);
        EXPECT_EQ(dlg->predictionLabel()->text(), c.prediction);
        EXPECT_TRUE(okEnabled(dlg));
    }
}

TEST_F(ResizeDialog, APercentPresetSwitchesToPercentWithItsValues) {
    resizeDlg* dlg = open();
    _preset_item preset(vov::ui::common_types::_operation_type::OT_RESIZE);
    auto params = preset.get_params();
    // A percent preset with unequal sides and the constraint off, so the dialog must take all four
    // values as given.
    params.set_int("width", 40);
    params.set_int("height", 25);
    params.set_string("unit", L"pc");
    params.set_string("constrain", L"false");
    preset.set_params(params);
    dlg->applyPreset(preset);
    EXPECT_EQ(dlg->unitList()->currentIndex(), resizeOperation::UNIT_PERCENT);
    EXPECT_EQ(shown(dlg), "40 25");
    EXPECT_FALSE(dlg->constrainBox()->isChecked());
    EXPECT_EQ(dlg->_get_operations().getRecipe(), "Resize(40, 25, %)");

    _preset_item stored(vov::ui::common_types::_operation_type::OT_RESIZE);
    // Storing the dialog's state in a new preset writes the unit back as "pc" and keeps the width.
    dlg->createPreset(stored);
    EXPECT_EQ(stored.get_params().get_string("unit"), L"pc");
    EXPECT_EQ(stored.get_params().get_int("width"), 40);
}

TEST_F(ResizeDialog, RecipeTextsCarryTheUnitAndTheStepPixels) {
    struct Case {
        int w, h, unit, imageW, imageH;
        const char* recipe;
        int stepW, stepH;
    };
    // The step sizes are the pixels the recipe comes to: 50 % of 3000 x 2000 is 1500 x 1000; 1 %
    // of 50 x 40 is 0.5 x 0.4, which the step gives as 1 x 1.
    const Case kCases[] = {
        {50, 50, resizeOperation::UNIT_PERCENT, 3000, 2000, "Resize(50, 50, %)", 1500, 1000},
        {1500, 1000, resizeOperation::UNIT_PIXELS, 3000, 2000, "Resize(1500, 1000, px)", 1500, 1000},
        // A side below one pixel would read as "keep this side".
        {1, 1, resizeOperation::UNIT_PERCENT, 50, 40, "Resize(1, 1, %)", 1, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.recipe);
        // The reference size and the requested size are set, then _convert_params() is called,
        // before the recipe and the step are read.
        resizeOperation op;
        op.setReferenceSize(c.imageW, c.imageH);
        op.setSize(c.w, c.h, c.unit);
        op._convert_params();
        EXPECT_EQ(op.getRecipe(), c.recipe);
        const auto steps = op.get_operation_list();
        ASSERT_EQ(steps.size(), 1);
        EXPECT_EQ(steps[0].get_name_driver(), "resize");
        EXPECT_EQ(steps[0].get_parameters().get_int("resize.width"), c.stepW);
        EXPECT_EQ(steps[0].get_parameters().get_int("resize.height"), c.stepH);
    }
}

TEST_F(ResizeDialog, OkResizesAsOneUndoStep) {
    struct Case {
        int imageW, imageH, percent, w, h;
    };
    // 50 % of 400 x 300 gives 200 x 150; 1 % of 50 x 40 still gives 1 x 1.
    for (const Case c : {Case{400, 300, 50, 200, 150}, Case{50, 40, 1, 1, 1}}) {
        SCOPED_TRACE(c.percent);
        resizeDlg* dlg = open(c.imageW, c.imageH);
        unit(dlg, resizeOperation::UNIT_PERCENT);
        type(dlg->widthEdit(), QString::number(c.percent));
        ASSERT_TRUE(okEnabled(dlg));
        // After OK the window has no operation dialog, the image has the new size, and the undo
        // count is two: the opened image and the resize.
        QTest::mouseClick(dlg->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        EXPECT_EQ(window->operationDialog(), nullptr);
        EXPECT_EQ(state()->get_internal_image()->get_width(), c.w);
        EXPECT_EQ(state()->get_internal_image()->get_height(), c.h);
        EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
        // Closing the image lets the next case open its own image from scratch.
        window->closeImage();
    }
}

}  // namespace
