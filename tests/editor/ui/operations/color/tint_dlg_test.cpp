// The Tint dialog in the real main window: it opens at 12 % and 28 degrees,
// its edits and sliders follow each other, the swatch and the strips follow
// the values, its presets, and the round trip from its tool-bar button to
// one undo step.

#include "ui/operations/color/tint_dlg.h"

#include <QPushButton>

#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "core/display/bitmap_image_rgb32.h"
#include "core/facade/doraravovoz.h"
#include "core/display/image_converter.h"
#include "editor/support/real_dialog_fixture.h"
#include "ui/widgets/color_rect.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/widgets/slider_color.h"
#include "vivirovar/color.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using status = operationBaseDlg::preview_status;

// The colour of saturation s % at hue a degrees, as (e, f).
vov::color::_vav tintColour(int s, int a) {
    _doraravovoz::instance();
    return vov::color::_vav(
        vov::color::_bch(1.f, static_cast<float>(s) / 100.f, static_cast<float>(a * std::numbers::pi / 180)), -1.f);
}

QColor swatchOf(int s, int a) {
    const auto ef = tintColour(s, a);
    return _doraravovoz::instance()->getImageConverter()->get_color(ef.values[1], ef.values[2]);
}

// The converter's hue strip for a slider of that size at chroma c.
QImage hueStrip(const QSize& size, float c) {
    const std::unique_ptr<_bitmap_image_rgb32> strip(_doraravovoz::instance()->getImageConverter()->get_gradient_hue(
        size.width(), size.height(), c, vov::utils::_gradient::HORIZONTAL, false));
    return strip->toQImage();
}

using TintDialog = OwnedDialogTest<tintDlg>;

TEST_F(TintDialog, EveryOpeningStartsAtTwelvePercentAndTwentyEightDegrees) {
    auto& dlg = open();
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        previewRecorder previews(dlg);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.saturationEdit()->text(), "12");
        EXPECT_EQ(dlg.hueEdit()->text(), "28");
        EXPECT_EQ(dlg.saturationSlider()->value(), 12);
        EXPECT_EQ(dlg.hueSlider()->value(), 28);
        EXPECT_EQ(dlg.targetSwatch()->fillColor(), swatchOf(12, 28));
        ASSERT_FALSE(previews.requests.empty());
        EXPECT_EQ(previews.requests.back(), status::PREVIEW_BUSY);
        const _operation_ui op = dlg._get_operations();
        EXPECT_EQ(op.getRecipe(), QString::fromUtf8("Tint(12%, 28°)"));
        EXPECT_EQ(op.get_description(), "Tint");
        EXPECT_EQ(op.get_type(), e_type::OT_TINT);
        const auto steps = op.get_operation_list();
        ASSERT_EQ(steps.size(), 1);
        EXPECT_EQ(steps[0].get_name_driver(), "toning");
        const auto want = tintColour(12, 28);
        EXPECT_EQ(steps[0].get_parameters().get_float("toning.e"), want.values[1]);
        EXPECT_EQ(steps[0].get_parameters().get_float("toning.f"), want.values[2]);
        // Never neutral: OK is there while both edits are valid.
        dlg.checkButtons();
        EXPECT_TRUE(dlg.okButton()->isEnabled());

        dlg.hueSlider()->setValue(200);
        type(dlg.saturationEdit(), "70");
        dlg.hide();
    }
}

TEST_F(TintDialog, ASaturationRecoloursTheSwatchAndTheHueStripOnly) {
    auto& dlg = open();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const qint64 saturationStrip = dlg.saturationSlider()->pxmap().cacheKey();
    const qint64 hueStrip12 = dlg.hueSlider()->pxmap().cacheKey();
    ASSERT_FALSE(dlg.saturationSlider()->pxmap().isNull());

    type(dlg.saturationEdit(), "50");
    EXPECT_EQ(dlg.saturationSlider()->value(), 50);
    EXPECT_EQ(dlg.targetSwatch()->fillColor(), swatchOf(50, 28));
    EXPECT_EQ(dlg.saturationSlider()->pxmap().cacheKey(), saturationStrip);
    EXPECT_NE(dlg.hueSlider()->pxmap().cacheKey(), hueStrip12);
    EXPECT_EQ(dlg.hueSlider()->pxmap().toImage().convertToFormat(QImage::Format_RGB32),
              hueStrip(dlg.hueSlider()->size(), 0.5f).convertToFormat(QImage::Format_RGB32));

    // A hue redraws the saturation strip and leaves the hue strip.
    const qint64 hueStrip50 = dlg.hueSlider()->pxmap().cacheKey();
    dlg.hueSlider()->setValue(240);
    EXPECT_EQ(dlg.hueEdit()->text(), "240");
    EXPECT_EQ(dlg.hueSlider()->pxmap().cacheKey(), hueStrip50);
    EXPECT_NE(dlg.saturationSlider()->pxmap().cacheKey(), saturationStrip);
    EXPECT_EQ(dlg._get_operations().getRecipe(), QString::fromUtf8("Tint(50%, 240°)"));

    // Text that is no number reads 0; out of range blocks OK.
    type(dlg.saturationEdit(), "");
    EXPECT_EQ(dlg.saturationSlider()->value(), 0);
    EXPECT_FALSE(dlg.checkRanges());
    type(dlg.hueEdit(), "361");
    EXPECT_EQ(dlg.hueSlider()->value(), 360);
    type(dlg.saturationEdit(), "5");
    EXPECT_FALSE(dlg.checkRanges());
}

TEST_F(TintDialog, PresetsCarryWholeNumbers) {
    auto& dlg = open();
    dlg.show();
    _preset_item written(e_type::OT_TINT);
    written.set_param("note", "kept");
    type(dlg.saturationEdit(), "40");
    type(dlg.hueEdit(), "300");
    dlg.createPreset(written);
    EXPECT_EQ(written.get_params().get_string("note"), L"kept");
    EXPECT_EQ(written.get_params().get_string("chroma"), L"40");
    EXPECT_EQ(written.get_params().get_string("hue"), L"300");

    struct Case {
        const char* chroma;
        const char* hue;  // nullptr: missing
        int saturation;
        int degrees;
    };
    // A missing hue keeps the saturation read before it; values of any size
    // become whole numbers within the ranges.
    const Case kCases[] = {{"33.9", "100.5", 33, 100}, {"20", nullptr, 20, 100}, {"1e30", "-1e30", 100, 0},
                           {"-5", "720", 0, 360}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.chroma);
        _preset_item item(e_type::OT_TINT);
        item.set_param("chroma", c.chroma);
        if (c.hue) item.set_param("hue", c.hue);
        previewRecorder previews(dlg);
        dlg.applyPreset(item);
        EXPECT_EQ(dlg.saturationEdit()->text(), QString::number(c.saturation));
        EXPECT_EQ(dlg.hueEdit()->text(), QString::number(c.degrees));
        EXPECT_EQ(dlg.saturationSlider()->value(), c.saturation);
        EXPECT_EQ(dlg.targetSwatch()->fillColor(), swatchOf(c.saturation, c.degrees));
        EXPECT_EQ(previews.requests.size(), 1u);
    }

    dlg.defaultPreset();
    EXPECT_EQ(dlg._get_operations().getRecipe(), QString::fromUtf8("Tint(12%, 28°)"));
}

TEST_F(TintDialog, TheToolBarButtonOpensPreviewsAndCommitsOneStep) {
    openPhoto();
    _historic_image* before = state();
    const size_t undo = undoCount();
    auto* dlg = clickToolButton<tintDlg>("Tint");
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    // The opening asked for the preview of the defaults.
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    EXPECT_NE(window->getCurrentImage(), before);

    type(dlg->hueEdit(), "200");
    expectOkCommitsOneStep(dlg, undo, QString::fromUtf8("Tint(12%, 200°)"), e_type::OT_TINT);
}

}  // namespace
