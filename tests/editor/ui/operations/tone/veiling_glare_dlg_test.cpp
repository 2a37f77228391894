// The Veiling Glare dialog in the real main window: its operation and
// recipe text, the amount field and slider, the base-point pipette, its
// presets, and the round trip from its tool-bar button to one undo step.

#include "ui/operations/tone/veiling_glare_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

#include "core/facade/doraravovoz.h"
#include "editor/support/real_dialog_fixture.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/widgets/slider_dblclk.h"
#include "vivirovar/task_controller.h"

namespace {

using status = operationBaseDlg::preview_status;

// Checks that the operation holds exactly one step, with the driver "bleaching-absolute", and
// returns that step's white parameter: the one number the dialog derives from amount and base
// brightness.
float stepWhite(const _operation_ui& op) {
    const auto steps = op.get_operation_list();
    EXPECT_EQ(steps.size(), 1);
    EXPECT_EQ(steps.front().get_name_driver(), "bleaching-absolute");
    return steps.front().get_parameters().get_float("bleaching-absolute.white");
}

using VeilingGlareDialog = OwnedDialogTest<veilingGlareDlg>;

TEST_F(VeilingGlareDialog, AFreshDialogIsAtItsDefault) {
    auto& dlg = open();
    // log2(0.18) is about -2.47, which is why the label shows "-2.47 EV" and every recipe below
    // starts with -2.47EV.
    EXPECT_FLOAT_EQ(veilingGlareOperation::_default_ev(), static_cast<float>(std::log2(0.18)));
    EXPECT_EQ(dlg.basePointLabel()->text(), "-2.47 EV");
    EXPECT_EQ(dlg.amountEdit()->text(), "0");
    EXPECT_EQ(dlg.amountSlider()->value(), 0);
    EXPECT_TRUE(dlg.isDefault());
    // checkButtons is called directly so that OK reflects the current values at once.
    dlg.checkButtons();
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    const _operation_ui op = dlg._get_operations();
    EXPECT_EQ(op.getRecipe(), "Veiling Glare(-2.47EV, 0%)");
    EXPECT_EQ(op.get_type(), _operation_ui::e_operation_type::OT_VEILING_GLARE);
    EXPECT_EQ(stepWhite(op), 0.f);
    // The base brightness is the monitor brightness scaled by 0.18, the linear counterpart of the
    // default EV.
    EXPECT_FLOAT_EQ(dlg.m_base_brightness, _doraravovoz::instance()->get_monitor_brightness() * 0.18f);

    // Any non-zero amount makes the dialog non-default, and that enables OK.
    dlg.amountSlider()->setValue(10);
    dlg.checkButtons();
    EXPECT_TRUE(dlg.okButton()->isEnabled());
}

TEST_F(VeilingGlareDialog, TheWhiteIsTheAmountOfTheBaseBrightness) {
    struct Case {
        int amount;
        float brightness;
        float white;
    };
    // white = amount / 100 × brightness: 50% of 0.8 is 0.4, -20% of 0.8 is -0.16, 100% of 2 is 2,
    // and 0% gives 0 at any brightness.
    const Case kCases[] = {{50, 0.8f, 0.4f}, {-20, 0.8f, -0.16f}, {100, 2.f, 2.f}, {0, 5.f, 0.f}};
    auto& dlg = open();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.amount);
        dlg.amountSlider()->setValue(c.amount);
        // Written directly, not through the pipette, so m_base_ev and the recipe's -2.47EV stay
        // unchanged.
        dlg.m_base_brightness = c.brightness;
        const _operation_ui op = dlg._get_operations();
        EXPECT_FLOAT_EQ(stepWhite(op), c.white);
        EXPECT_EQ(op.getRecipe(), QString("Veiling Glare(-2.47EV, %1%)").arg(c.amount));
    }
}

TEST_F(VeilingGlareDialog, TheFieldAndTheSliderFollowEachOther) {
    auto& dlg = open();
    dlg.amountSlider()->setValue(-35);
    EXPECT_EQ(dlg.amountEdit()->text(), "-35");
    EXPECT_EQ(dlg.m_amount, -35);

    // Out of range: the slider stops at its end, the amount keeps what was
    // typed, and the field refuses it.
    dlg.amountEdit()->clear();
    // The field was cleared first, so "250" is typed on its own. The slider clamps at its maximum
    // of 100, while m_amount keeps the typed 250.
    QTest::keyClicks(dlg.amountEdit(), "250");
    EXPECT_EQ(dlg.amountSlider()->value(), 100);
    EXPECT_EQ(dlg.m_amount, 250);
    EXPECT_FALSE(dlg.amountEdit()->valid());
    // checkRanges rejects the out-of-range amount, and that keeps OK disabled.
    EXPECT_FALSE(dlg.checkRanges());
    dlg.checkButtons();
    EXPECT_FALSE(dlg.okButton()->isEnabled());
}

// A base point of its own: the left half of the picture black, the right
// half at linear brightness 0.8.
class VeilingGlarePipette : public VeilingGlareDialog {
protected:
    // Opens the photo, then pushes an operation and a half-black ramp image, so the undo manager's
    // current state, which the dialog reads, is this picture.
    void SetUp() override {
        VeilingGlareDialog::SetUp();
        openPhoto();
        auto image = vov_test::ramp_internal(64, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) image->channelb().data()[y * 64 + x] = x < 32 ? 0.f : 0.8f;
        window->undoManager()->push_operation(vov_test::brightness(0.f));
        window->undoManager()->push_image(_historic_image::create(*image, vov::g_task_controller_dummy));
    }
};

TEST_F(VeilingGlarePipette, ABrightPixelSetsTheBasePointAndPreviews) {
    auto& dlg = open();
    QSignalSpy previews(&dlg, &operationBaseDlg::operationPreview);
    dlg.amountSlider()->setValue(50);
    // Pixel (50, 20) lies in the bright right half.
    dlg.clickedPipette(QPoint(50, 20));
    const float white = _doraravovoz::instance()->get_monitor_brightness();
    _VavMinMax survey{};
    // Asks the facade for the same survey the dialog makes, with the dialog's radius and image, so
    // the expected values follow whatever averaging the survey does.
    _doraravovoz::instance()->get_bright_point(50, 20, dlg.getRadius(), dlg.getImage()->get_internal_image(), survey);
    ASSERT_GT(survey.meanB, 0.f);
    EXPECT_FLOAT_EQ(dlg.m_base_brightness, survey.meanB);
    // EV = log2(meanB / monitor white). If meanB equalled the white, the label would read "0.00
    // EV".
    const float ev = static_cast<float>(std::log(survey.meanB / white) / std::log(2.0));
    EXPECT_FLOAT_EQ(dlg.m_base_ev, ev);
    EXPECT_EQ(dlg.basePointLabel()->text(), QString("%1 EV").arg(ev, 0, 'f', 2));
    // An accepted pick sends exactly one preview.
    EXPECT_EQ(previews.count(), 1);
    EXPECT_FLOAT_EQ(stepWhite(dlg._get_operations()), 50.f * survey.meanB / 100.f);
}

// Black has no EV: the label says so and nothing else changes, so no
// "-infEV" text and no white of 0 are ever previewed or committed.
TEST_F(VeilingGlarePipette, BlackShowsNotAvailableAndChangesNothing) {
    auto& dlg = open();
    dlg.amountSlider()->setValue(40);
    const float ev = dlg.m_base_ev;
    const float brightness = dlg.m_base_brightness;
    QSignalSpy previews(&dlg, &operationBaseDlg::operationPreview);
    // (4, 20) is a black pixel and (-500, -500) is off the picture. Both must show "N/A" and leave
    // EV, brightness and previews unchanged.
    for (const QPoint p : {QPoint(4, 20), QPoint(-500, -500)}) {
        SCOPED_TRACE(p.x());
        dlg.clickedPipette(p);
        EXPECT_EQ(dlg.basePointLabel()->text(), "N/A");
        EXPECT_EQ(dlg.m_base_ev, ev);
        EXPECT_EQ(dlg.m_base_brightness, brightness);
        EXPECT_EQ(previews.count(), 0);
        const _operation_ui op = dlg._get_operations();
        EXPECT_EQ(op.getRecipe(), "Veiling Glare(-2.47EV, 40%)");
        // The white still uses the brightness held before the clicks: 40% of it.
        EXPECT_FLOAT_EQ(stepWhite(op), 0.4f * brightness);
    }
}

TEST_F(VeilingGlarePipette, TheButtonChoosesTheWindowsPipette) {
    auto& dlg = open();
    QSignalSpy tools(&dlg, &operationBaseDlg::setCurrentPipetteTool);
    // The first click checks the button and the second unchecks it. Each emits the pipette tool
    // toolDialogPipette2 with the new checked state.
    dlg.pipetteButton()->click();
    dlg.pipetteButton()->click();
    ASSERT_EQ(tools.count(), 2);
    EXPECT_EQ(tools.at(0).at(0).value<enumToolType>(), toolDialogPipette2);
    EXPECT_TRUE(tools.at(0).at(1).toBool());
    EXPECT_FALSE(tools.at(1).at(1).toBool());
    dlg.pipetteButton()->setChecked(true);
    // uncheckPipette must clear the button even after it was set checked directly.
    dlg.uncheckPipette();
    EXPECT_FALSE(dlg.pipetteButton()->isChecked());
}

TEST_F(VeilingGlareDialog, PresetsReadTheAmountThroughTheRange) {
    struct Case {
        const char* percent;
        int amount;
    };
    // The percent is cut toward zero and clamped to ±100: 33.9 gives 33, -33.9 gives -33, 250
    // gives 100, and ±1e30 gives ±100.
    const Case kCases[] = {{"33.9", 33}, {"-33.9", -33}, {"250", 100}, {"-1e30", -100}, {"1e30", 100}};
    auto& dlg = open();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.percent);
        _preset_item item(_operation_ui::e_operation_type::OT_VEILING_GLARE);
        item.set_param("%", c.percent);
        item.set_param("EV", "-1");
        dlg.applyPreset(item);
        EXPECT_EQ(dlg.m_amount, c.amount);
        EXPECT_EQ(dlg.amountSlider()->value(), c.amount);
        EXPECT_EQ(dlg.amountEdit()->text(), QString::number(c.amount));
        // An EV of -1 gives a base brightness of 2^-1 = 0.5 times the monitor brightness, and the
        // label "-1.00 EV".
        EXPECT_EQ(dlg.m_base_ev, -1.f);
        EXPECT_FLOAT_EQ(dlg.m_base_brightness, 0.5f * _doraravovoz::instance()->get_monitor_brightness());
        EXPECT_EQ(dlg.basePointLabel()->text(), "-1.00 EV");
    }
}

TEST_F(VeilingGlareDialog, PresetReadingStopsAtAMissingOrUnusableKey) {
    auto& dlg = open();
    const float ev = dlg.m_base_ev;
    _preset_item noEv(_operation_ui::e_operation_type::OT_VEILING_GLARE);
    noEv.set_param("%", "12");
    // With no "EV" key the amount 12 is still read, while the base EV stays as it was.
    dlg.applyPreset(noEv);
    EXPECT_EQ(dlg.m_amount, 12);
    EXPECT_EQ(dlg.m_base_ev, ev);

    _preset_item blackBase(_operation_ui::e_operation_type::OT_VEILING_GLARE);
    blackBase.set_param("%", "20");
    // "-inf" is not a usable EV, so only the 20% is taken and the recipe keeps -2.47EV.
    blackBase.set_param("EV", "-inf");
    dlg.applyPreset(blackBase);
    EXPECT_EQ(dlg.m_amount, 20);
    EXPECT_EQ(dlg.m_base_ev, ev);
    EXPECT_EQ(dlg._get_operations().getRecipe(), "Veiling Glare(-2.47EV, 20%)");

    _preset_item none(_operation_ui::e_operation_type::OT_VEILING_GLARE);
    // An item without keys leaves the amount at 20.
    dlg.applyPreset(none);
    EXPECT_EQ(dlg.m_amount, 20);
}

TEST_F(VeilingGlareDialog, AWrittenPresetKeepsTheItemsOtherKeys) {
    auto& dlg = open();
    dlg.amountSlider()->setValue(-15);
    _preset_item item(_operation_ui::e_operation_type::OT_VEILING_GLARE);
    item.set_param("note", "kept");
    item.set_param("%", "99");
    // createPreset overwrites "%" (99 becomes -15) and writes "EV", keeping any other key such as
    // "note".
    dlg.createPreset(item);
    const auto params = item.get_params();
    EXPECT_EQ(params.get_string("note"), L"kept");
    EXPECT_EQ(params.get_float("%"), -15.f);
    EXPECT_EQ(params.get_float("EV"), dlg.m_base_ev);

    // Reset brings the amount back to 0. Applying the written item then restores -15, so the round
    // trip goes through the preset.
    dlg.defaultPreset();
    EXPECT_EQ(dlg.m_amount, 0);
    EXPECT_TRUE(dlg.isDefault());
    dlg.applyPreset(item);
    EXPECT_EQ(dlg.m_amount, -15);
}

TEST_F(VeilingGlareDialog, TheToolBarButtonOpensPreviewsAndCommitsOneStep) {
    openPhoto();
    _historic_image* before = state();
    const size_t undo = undoCount();
    // Opens the dialog through the window's tool-bar button, as a user would, not by building it.
    auto* dlg = clickToolButton<veilingGlareDlg>("Veiling Glare");
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Veiling Glare");

    dlg->amountSlider()->setValue(30);
    // preview is called directly, so the result does not wait on the preview box.
    dlg->preview();
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    EXPECT_NE(window->getCurrentImage(), before);

    // The expected recipe carries the 30% set on the slider.
    expectOkCommitsOneStep(dlg, undo, "Veiling Glare(-2.47EV, 30%)",
                           _operation_ui::e_operation_type::OT_VEILING_GLARE);
}

}  // namespace
