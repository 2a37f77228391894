// The Saturation dialog in the real main window: the gain mapping of its
// sliders, the master saturation that shifts the six gains, the hue, its
// presets, its gradients and the round trip from its tool-bar button to one
// undo step.

#include "ui/operations/color/saturation_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "editor/support/real_dialog_fixture.h"
#include "editor/ui/operations/color/slider_clicks.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/widgets/slider_color.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using status = operationBaseDlg::preview_status;
using C = saturationOperation::enumColorEQ;

// This order matches the indices 0 to 5 used by the tooltip table, the gain0 to gain5 keys and
// positions().
constexpr C kColours[] = {C::RED, C::YELLOW, C::GREEN, C::CYAN, C::BLUE, C::MAGENTA};

class SaturationDialog : public OwnedDialogTest<saturationDlg> {
protected:
    // Reads the six equalizer positions in kColours order so they can be compared with whole
    // vectors.
    static std::vector<int> positions(const saturationDlg& dlg) {
        std::vector<int> p;
        for (C c : kColours) p.push_back(dlg.equalizerSlider(c)->value());
        return p;
    }
    // The same position for all six sliders, such as all(100) for the neutral state.
    static std::vector<int> all(int p) { return std::vector<int>(6, p); }
};

TEST_F(SaturationDialog, TheDefaultsLeaveTheImageAsItIs) {
    auto& dlg = open();
    EXPECT_EQ(dlg.getType(), e_type::OT_SATURATION);
    EXPECT_EQ(dlg.saturationEdit()->text(), "1.00");
    EXPECT_EQ(dlg.hueEdit()->text(), "0");
    EXPECT_EQ(dlg.masterSlider()->value(), 100);
    EXPECT_EQ(positions(dlg), all(100));
    const char* const tips[] = {"Red", "Yellow", "Green", "Cyan", "Blue", "Magenta"};
    for (C c : kColours) {
        EXPECT_EQ(dlg.valueLabel(c)->text(), "1.00");
        // Indexes the tooltip table by enum value, so the enum values must run 0 to 5 in kColours
        // order.
        EXPECT_EQ(dlg.equalizerSlider(c)->toolTip(), tips[c]);
        EXPECT_EQ(dlg.equalizerSlider(c)->orientation(), Qt::Vertical);
        EXPECT_EQ(dlg.equalizerSlider(c)->height(), 150);
    }
    EXPECT_TRUE(dlg.isDefault());
    dlg.checkButtons();
    EXPECT_FALSE(dlg.okButton()->isEnabled());

    const _operation_ui op = dlg._get_operations();
    EXPECT_EQ(op.get_type(), e_type::OT_SATURATION);
    // The hue step prints its angle in whole degrees with a degree sign. The six gains are printed
    // with three decimals.
    EXPECT_EQ(op.getRecipe(), QString::fromUtf8("Hue(0°)/Saturation(1.000, 1.000, 1.000, 1.000, 1.000, 1.000)"));
    EXPECT_EQ(op.get_description(), "Saturation");
    // Both steps, also at their neutral values, in the recipe text's order.
    const auto steps = op.get_operation_list();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].get_name_driver(), "hue");
    EXPECT_EQ(steps[0].get_parameters().get_int("hue.angle"), 0);
    EXPECT_EQ(steps[1].get_name_driver(), "color-equalizer");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(steps[1].get_parameters().get_float("color-equalizer.gain" + std::to_string(i)), 1.f);
}

TEST_F(SaturationDialog, PositionsAndGainsMapBothWays) {
    struct ToGain {
        int position;
        float gain;
        const char* label;
    };
    // The gains fit 5 to the power (position − 100) / 100. For example, 125 gives 5^0.25 ≈ 1.4953
    // and 0 gives 0.2. The label rounds to two places, so 1.4953 shows as 1.50 and 1.9978 as 2.00.
    const ToGain kGains[] = {{0, 0.2f, "0.20"},     {100, 1.f, "1.00"},   {125, 1.4953f, "1.50"},
                             {143, 1.9978f, "2.00"}, {200, 5.f, "5.00"}};
    auto& dlg = open();
    for (const auto& c : kGains) {
        SCOPED_TRACE(c.position);
        EXPECT_NEAR(saturationDlg::saturation_pos_to_float(c.position, false), c.gain, 1e-4);
        dlg.equalizerSlider(C::CYAN)->setValue(c.position);
        EXPECT_EQ(dlg.valueLabel(C::CYAN)->text(), c.label);
    }

    struct ToPosition {
        float gain;
        int position;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Typical gains round to the nearest position: 0.5 → 57, 2 → 143. Zero, negative and NaN gains
    // give 0, and +inf gives 200.
    const ToPosition kPositions[] = {
        {0.2f, 0}, {0.5f, 57}, {1.f, 100}, {1.5f, 125}, {2.f, 143}, {5.f, 200},
        // Below 0.2 the position runs below the slider on purpose.
        {0.1f, -42},
        // No logarithm: the slider's ends.
        {0.f, 0}, {-3.f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {-inf, 0}, {inf, 200}};
    for (const auto& c : kPositions) {
        SCOPED_TRACE(c.gain);
        EXPECT_EQ(saturationDlg::saturation_float_to_pos(c.gain), c.position);
    }
}

TEST_F(SaturationDialog, TypingASaturationShiftsEveryGain) {
    auto& dlg = open();
    // "2" puts the master and every gain at position 143. The recipe then shows 1.998, the gain of
    // position 143, not the typed 2.
    type(dlg.saturationEdit(), "2");
    EXPECT_EQ(dlg.masterSlider()->value(), 143);
    EXPECT_EQ(positions(dlg), all(143));
    EXPECT_EQ(dlg.saturationEdit()->text(), "2");
    EXPECT_EQ(dlg._get_operations().getRecipe(),
              QString::fromUtf8("Hue(0°)/Saturation(1.998, 1.998, 1.998, 1.998, 1.998, 1.998)"));
    EXPECT_FALSE(dlg.isDefault());

    // Intermediate texts: 0.1 lies 142 below 1 (the slider stops at 0, the
    // gains take the whole shift); 0 and an empty edit have no logarithm and
    // put everything at 0 without overflowing.
    struct Case {
        const char* text;
        int master;
        int gains;
    };
    // Trace from all at 143: "1" sets everything to 100. "0.1" shifts by −142, so master and gains
    // clip at 0. "1" shifts by +142, so the gains reach 142 while the master shows 100. "0" shifts
    // by −100, giving 42. The empty text moves nothing further.
    const Case kCases[] = {{"1", 100, 100}, {"0.1", 0, 0}, {"1", 100, 142}, {"0", 0, 42}, {"", 0, 42}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        type(dlg.saturationEdit(), c.text);
        EXPECT_EQ(dlg.masterSlider()->value(), c.master);
        EXPECT_EQ(positions(dlg), all(c.gains));
    }
    // The empty saturation edit leaves the dialog out of range.
    EXPECT_FALSE(dlg.checkRanges());
}

TEST_F(SaturationDialog, TheMasterSliderMovesTheGainsAndBack) {
    auto& dlg = open();
    // Moving the master from 100 to 120 adds 20 to every gain, taking green from 130 to 150. The
    // text is 5^0.2 ≈ 1.3797, shown as 1.38.
    dlg.equalizerSlider(C::GREEN)->setValue(130);
    dlg.masterSlider()->setValue(120);
    EXPECT_EQ(dlg.saturationEdit()->text(), "1.38");
    EXPECT_EQ(positions(dlg), (std::vector<int>{120, 120, 150, 120, 120, 120}));
    dlg.masterSlider()->setValue(100);
    EXPECT_EQ(dlg.saturationEdit()->text(), "1.00");
    EXPECT_EQ(positions(dlg), (std::vector<int>{100, 100, 130, 100, 100, 100}));

    // A slider pushed against its end loses the rest of the shift.
    dlg.equalizerSlider(C::BLUE)->setValue(190);
    // Blue at 190 plus the +43 shift would be 233 and clips at 200. The −43 shift back then leaves
    // 157.
    dlg.masterSlider()->setValue(143);
    dlg.masterSlider()->setValue(100);
    EXPECT_EQ(dlg.equalizerSlider(C::BLUE)->value(), 157);
}

TEST_F(SaturationDialog, DoubleClickingTheMasterResetsEveryGain) {
    auto& dlg = open();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.equalizerSlider(C::RED)->setValue(20);
    dlg.masterSlider()->setValue(150);
    // The double-click resets the master and all six gains to 100, even though red had been set to
    // 20 before the master moved to 150.
    vov_test::doubleClickHandle(*dlg.masterSlider());
    EXPECT_EQ(dlg.masterSlider()->value(), 100);
    EXPECT_EQ(dlg.saturationEdit()->text(), "1.00");
    EXPECT_EQ(positions(dlg), all(100));
    EXPECT_TRUE(dlg.isDefault());
    for (C c : kColours) EXPECT_EQ(dlg.valueLabel(c)->text(), "1.00");
}

TEST_F(SaturationDialog, AHueAloneIsAChange) {
    auto& dlg = open();
    // The hue slider and hue edit follow each other in both directions. Changing the hue leaves
    // the gains at 100.
    dlg.hueSlider()->setValue(-45);
    EXPECT_EQ(dlg.hueEdit()->text(), "-45");
    type(dlg.hueEdit(), "30");
    EXPECT_EQ(dlg.hueSlider()->value(), 30);
    EXPECT_EQ(positions(dlg), all(100));
    EXPECT_FALSE(dlg.isDefault());
    dlg.checkButtons();
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_TRUE(dlg._get_operations().getRecipe().startsWith(QString::fromUtf8("Hue(30°)/")));

    // The slider stops at 180, while checkRanges reports the typed 200 as out of range.
    type(dlg.hueEdit(), "200");
    EXPECT_FALSE(dlg.checkRanges());
    EXPECT_EQ(dlg.hueSlider()->value(), 180);
}

TEST_F(SaturationDialog, PresetsSetTheGainsAndTheHue) {
    auto& dlg = open();
    _preset_item written(e_type::OT_SATURATION);
    // A parameter the dialog does not use survives createPreset.
    written.set_param("note", "kept");
    dlg.equalizerSlider(C::YELLOW)->setValue(143);
    type(dlg.hueEdit(), "-12");
    dlg.createPreset(written);
    const auto params = written.get_params();
    EXPECT_EQ(params.get_string("note"), L"kept");
    EXPECT_EQ(params.get_float("angle"), -12.f);
    // Yellow at position 143 is written as that position's gain, 1.9978, and red stays at exactly
    // 1.
    EXPECT_NEAR(params.get_float("gain1"), 1.9978f, 1e-4);
    EXPECT_EQ(params.get_float("gain0"), 1.f);

    dlg.defaultPreset();
    EXPECT_TRUE(dlg.isDefault());
    EXPECT_EQ(dlg.saturationEdit()->text(), "1.00");

    _preset_item item(e_type::OT_SATURATION);
    // The angle 30.7 is shown as the whole degree 30.
    item.set_param("angle", "30.7");
    for (const char* k : {"gain0", "gain1", "gain2"}) item.set_param(k, "1.5");
    // gain3 is missing: gains 3 to 5 keep what they had.
    item.set_param("gain4", "0.2");
    dlg.equalizerSlider(C::MAGENTA)->setValue(60);
    dlg.applyPreset(item);
    // The fraction is dropped, so the edit shows 30.
    EXPECT_EQ(dlg.hueEdit()->text(), "30");
    EXPECT_EQ(dlg.hueSlider()->value(), 30);
    // Gains 0 to 2 of 1.5 map to position 125, which the recipe prints back as 1.495. Blue stays
    // at 100 despite gain4, and magenta keeps 60.
    EXPECT_EQ(positions(dlg), (std::vector<int>{125, 125, 125, 100, 100, 60}));
    // A preset's gain takes effect as the slider position it maps to.
    EXPECT_TRUE(dlg._get_operations().getRecipe().contains("1.495, 1.495, 1.495, 1.000"));

    // Angles of any size become whole degrees within the range.
    struct Case {
        const char* angle;
        const char* shown;
    };
    // −30.7 drops its fraction toward zero to −30. Angles beyond the range, however large, are
    // clamped to ±180.
    const Case kAngles[] = {{"-30.7", "-30"}, {"1e30", "180"}, {"-1e30", "-180"}, {"400", "180"}};
    for (const auto& c : kAngles) {
        SCOPED_TRACE(c.angle);
        _preset_item angle(e_type::OT_SATURATION);
        angle.set_param("angle", c.angle);
        dlg.applyPreset(angle);
        EXPECT_EQ(dlg.hueEdit()->text(), c.shown);
    }
}

TEST_F(SaturationDialog, GradientsAreBuiltOnResizeAndOnADisplayChange) {
    auto& dlg = open();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (C c : kColours) {
        SCOPED_TRACE(c);
        // After the dialog is shown, each slider holds a gradient pixmap the same size as the
        // slider.
        const QPixmap& strip = dlg.equalizerSlider(c)->pxmap();
        ASSERT_FALSE(strip.isNull());
        EXPECT_EQ(strip.size(), dlg.equalizerSlider(c)->size());
    }
    // Red runs from grey at the bottom to red at the top.
    const QImage red = dlg.equalizerSlider(C::RED)->pxmap().toImage();
    // At the top, red exceeds blue by more than 40. At the bottom, red and blue are within 20, as
    // in a grey.
    const QColor top = red.pixelColor(red.width() / 2, 0);
    const QColor bottom = red.pixelColor(red.width() / 2, red.height() - 1);
    EXPECT_GT(top.red() - top.blue(), 40);
    EXPECT_LT(std::abs(bottom.red() - bottom.blue()), 20);

    // A changed cache key after updateImages shows that the blue strip was built again.
    const qint64 before = dlg.equalizerSlider(C::BLUE)->pxmap().cacheKey();
    emit window->updateImages();
    EXPECT_NE(dlg.equalizerSlider(C::BLUE)->pxmap().cacheKey(), before);
}

TEST_F(SaturationDialog, TheToolBarButtonOpensPreviewsAndCommitsOneStep) {
    openPhoto();
    // The image state and undo count are captured before the dialog opens. The preview must then
    // change the current image, and OK must add one step.
    _historic_image* before = state();
    const size_t undo = undoCount();
    auto* dlg = clickToolButton<saturationDlg>("Saturation");
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());

    type(dlg->saturationEdit(), "2");
    type(dlg->hueEdit(), "15");
    dlg->previewOperation();
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    EXPECT_NE(window->getCurrentImage(), before);

    // The typed saturation 2 is committed as 1.998, the gain of position 143.
    expectOkCommitsOneStep(dlg, undo,
                           QString::fromUtf8("Hue(15°)/Saturation(1.998, 1.998, 1.998, 1.998, 1.998, 1.998)"),
                           e_type::OT_SATURATION);
}

}  // namespace
