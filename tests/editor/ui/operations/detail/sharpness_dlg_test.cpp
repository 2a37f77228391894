// The Sharpness dialog in the real main window: its operation and recipe
// text, the power and radius fields with their sliders, its presets, and the
// round trip from its tool-bar button to one undo step.

#include "ui/operations/detail/sharpness_dlg.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include "editor/support/real_dialog_fixture.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/slider_dblclk.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using status = operationBaseDlg::preview_status;

using SharpnessDialog = OwnedDialogTest<sharpnessDlg>;

// The defaults count as neutral: isDefault holds and OK stays disabled until a value changes.
TEST_F(SharpnessDialog, TheDefaultsGiveUnitPowerAtATenthOfAPixelsRadius) {
    auto& dlg = open();
    EXPECT_EQ(dlg.getType(), e_type::OT_SHARPNESS_DIALOG);
    EXPECT_EQ(dlg.windowTitle(), "Sharpness");
    EXPECT_EQ(dlg.powerEdit()->text(), "1.00");
    EXPECT_EQ(dlg.radiusEdit()->text(), "0.30");
    // Power 1.00 sits at position 30 of the power slider, and radius 0.30 sits at position 2 of
    // the radius table.
    EXPECT_EQ(dlg.powerSlider()->value(), 30);
    EXPECT_EQ(dlg.radiusSlider()->value(), 2);
    EXPECT_TRUE(dlg.isDefault());
    dlg.checkButtons();
    EXPECT_FALSE(dlg.okButton()->isEnabled());

    const _operation_ui op = dlg._get_operations();
    EXPECT_EQ(op.get_type(), e_type::OT_SHARPNESS);
    // The recipe prints the power to three decimals and the radius with a pix suffix.
    EXPECT_EQ(op.getRecipe(), "Sharpness 2(1.000, 0.300pix)");
    EXPECT_EQ(op.get_description(), "Sharpness");
    const auto steps = op.get_operation_list();
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps.front().get_name_driver(), "3local-contrast");
    const auto params = steps.front().get_parameters();
    EXPECT_EQ(params.get_float("3local-contrast.gamma"), 1.f);
    EXPECT_EQ(params.get_float("3local-contrast.radius"), 0.3f);
    // Only gamma and radius are passed, nothing else.
    EXPECT_EQ(params.size(), 2u);
}

TEST_F(SharpnessDialog, ThePowerSliderIsLogarithmicAndRestsWhereItsTextMapsBack) {
    struct Case {
        int position;
        const char* text;
        int rests;
    };
    // The expected texts fit a scale on which each 30 positions triple the power: position 0 is
    // 0.33 and 60 is 3.00. Position 29 shows 0.96, and 0.96 maps back to 30 + 30·log₃0.96 ≈ 28.9,
    // so the slider rests at 28; 1.04 maps to 31.07 and stays at 31.
    const Case kCases[] = {{29, "0.96", 28}, {31, "1.04", 31}, {30, "1.00", 30}, {0, "0.33", 0}, {60, "3.00", 60}};
    auto& dlg = open();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.position);
        dlg.powerSlider()->setValue(c.position);
        EXPECT_EQ(dlg.powerEdit()->text(), c.text);
        EXPECT_EQ(dlg.powerSlider()->value(), c.rests);
    }
    dlg.powerSlider()->setValue(29);
    // Any move off the defaults enables OK.
    EXPECT_FALSE(dlg.isDefault());
    dlg.checkButtons();
    EXPECT_TRUE(dlg.okButton()->isEnabled());
}

// Typed texts move the sliders; a text of 0 or none has no logarithm and
// puts the power slider at its start.
TEST_F(SharpnessDialog, TypedValuesMoveTheSliders) {
    struct Case {
        const char* power;
        int position;
        bool valid;
    };
    // 0.2 is the lowest valid power; 0.5 maps to 30 + 30·log₃0.5 ≈ 11.1, giving 11, and 5 is valid
    // but the slider stops at 60.
    const Case kPowers[] = {{"0.5", 11, true}, {"3", 60, true}, {"5", 60, true}, {"0.2", 0, true},
                            {"0.19", 0, false}, {"0", 0, false}, {"", 0, false}};
    auto& dlg = open();
    for (const auto& c : kPowers) {
        SCOPED_TRACE(c.power);
        // Each case starts from the middle, so an expected position of 0 shows a real move.
        dlg.powerSlider()->setValue(30);
        type(dlg.powerEdit(), c.power);
        EXPECT_EQ(dlg.powerSlider()->value(), c.position);
        EXPECT_EQ(dlg.powerEdit()->valid(), c.valid);
    }

    struct RadiusCase {
        const char* radius;
        int position;
        bool valid;
    };
    // Radii from 0.1 to 5 are valid; a typed value between table entries puts the slider on the
    // entry at or below it, so 4.99 lands on 15 and 5 on 16, and 7 is invalid yet still drives the
    // slider to its end.
    const RadiusCase kRadii[] = {{"2.2", 10, true}, {"2", 10, true}, {"0.1", 0, true}, {"0.15", 0, true},
                                 {"4.99", 15, true}, {"5", 16, true}, {"7", 16, false}, {"0.05", 0, false}};
    // A valid power is set first, so checkRanges below depends on the radius alone, and the final
    // parameters show both typed values.
    type(dlg.powerEdit(), "1.5");
    for (const auto& c : kRadii) {
        SCOPED_TRACE(c.radius);
        type(dlg.radiusEdit(), c.radius);
        EXPECT_EQ(dlg.radiusSlider()->value(), c.position);
        EXPECT_EQ(dlg.radiusEdit()->valid(), c.valid);
        EXPECT_EQ(dlg.checkRanges(), c.valid);
    }
    // The operation runs with the typed radius, not the slider's step.
    type(dlg.radiusEdit(), "2.2");
    const auto params = dlg._get_operations().get_operation_list().front().get_parameters();
    EXPECT_EQ(params.get_float("3local-contrast.radius"), 2.2f);
    EXPECT_EQ(params.get_float("3local-contrast.gamma"), 1.5f);
}

TEST_F(SharpnessDialog, TheRadiusSliderStepsThroughTheTable) {
    auto& dlg = open();
    // All 17 positions round-trip: the edit shows that table entry to two decimals and the slider
    // keeps its place.
    for (int p = 0; p <= 16; ++p) {
        SCOPED_TRACE(p);
        dlg.radiusSlider()->setValue(p);
        EXPECT_EQ(dlg.radiusEdit()->text(), QString::number(sharpnessOperation::RADIUS_VALUES[p], 'f', 2));
        EXPECT_EQ(dlg.radiusSlider()->value(), p);
    }
}

TEST_F(SharpnessDialog, PresetsRewriteBothFieldsAndKeepOtherKeys) {
    auto& dlg = open();
    _preset_item item(e_type::OT_SHARPNESS_DIALOG);
    item.set_param("gamma", "2.5");
    item.set_param("radius", "1.25");
    dlg.applyPreset(item);
    EXPECT_EQ(dlg.powerEdit()->text(), "2.50");
    EXPECT_EQ(dlg.radiusEdit()->text(), "1.25");
    EXPECT_EQ(dlg.radiusSlider()->value(), 7);
    // Gamma 2.5 maps to 30 + 30·log₃2.5 ≈ 55.0, which is position 55; radius 1.25 is table
    // position 7.
    EXPECT_EQ(dlg.powerSlider()->value(), 55);

    _preset_item written(e_type::OT_SHARPNESS_DIALOG);
    written.set_param("note", "kept");
    written.set_param("gamma", "9");
    type(dlg.powerEdit(), "0.8");
    // createPreset overwrites gamma and adds type and radius, but leaves unrelated keys such as
    // note in place.
    dlg.createPreset(written);
    const auto params = written.get_params();
    EXPECT_EQ(params.get_string("note"), L"kept");
    EXPECT_EQ(params.get_string("type"), L"3local-contrast");
    EXPECT_EQ(params.get_float("gamma"), 0.8f);
    EXPECT_EQ(params.get_float("radius"), 1.25f);

    // Reading stops at the first missing key: the radius comes first.
    _preset_item radiusOnly(e_type::OT_SHARPNESS_DIALOG);
    radiusOnly.set_param("radius", "3");
    dlg.applyPreset(radiusOnly);
    // The radius comes from the preset, and the power stays at the 0.80 typed before.
    EXPECT_EQ(dlg.radiusEdit()->text(), "3.00");
    EXPECT_EQ(dlg.powerEdit()->text(), "0.80");

    dlg.defaultPreset();
    EXPECT_EQ(dlg.powerEdit()->text(), "1.00");
    EXPECT_EQ(dlg.radiusEdit()->text(), "0.30");
    EXPECT_EQ(dlg.radiusSlider()->value(), 2);
    // The default preset returns both fields and the radius slider to neutral.
    EXPECT_TRUE(dlg.isDefault());
}

TEST_F(SharpnessDialog, TheToolBarButtonOpensPreviewsAndCommitsOneStep) {
    openPhoto();
    _historic_image* before = state();
    const size_t undo = undoCount();
    auto* dlg = clickToolButton<sharpnessDlg>("Sharpness");
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());

    type(dlg->powerEdit(), "2");
    // The preview is requested explicitly after typing, and the view then shows a new image.
    dlg->previewOperation();
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    EXPECT_NE(window->getCurrentImage(), before);

    // The shared helper checks that OK adds one undo step with this recipe and type.
    expectOkCommitsOneStep(dlg, undo, "Sharpness 2(2.000, 0.300pix)", e_type::OT_SHARPNESS);
}

}  // namespace
