// The manual white-balance dialog as the real main window opens it over a
// camera raw file (a synthetic DNG) or a merge with the white-balance type
// Manual: the as-shot white, the colour temperature and tint, the highlight
// recovery, the step it sends and what OK and Cancel do to the document.

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/merge/merge_hdr_operation.h"
#include "editor/support/main_window_fixture.h"
#include "editor/support/merge_brackets.h"
#include "helpers/image/illuminant.h"
#include "support/command.h"
#include "support/synthetic_dng.h"
#include "ui/widgets/color_samples_widget.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/widgets/slider_dblclk.h"
#include "ui/operations/white_balance/white_balance_manual_dlg.h"
#include "vivirovar/zorraw.h"

namespace {

using status = operationBaseDlg::preview_status;
using vov::configuration::_config_params;

// Fixture over the main-window test. Each test opens a picture through `window`, reaches the
// hosted dialog through `operationDialog()` and checks the document through `state()`. `dir` holds
// the files the tests write, and `prompts` scripts the answer to questions and records the
// messages and questions shown.
class ManualWhiteBalance : public MainWindowTest {
protected:
    // A DNG opened with the type Manual; `clipped` makes its brightest
    // channel clip (an exposure four times the usual one).
    whiteBalanceManualDlg* openRaw(bool clipped, int w = 64, int h = 48) {
        vov_test::_dng_shot shot;
        shot.width = w;
        shot.height = h;
        // Only the exposure changes, so the two files differ in whether the brightest channel
        // clips and in nothing else the fixture sets.
        if (clipped) shot.exposure = 4.0 / 125;
        const QString path = dir.filePath(clipped ? "clipped.dng" : "shot.dng");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before `openImage` reads it.
        std::ofstream(path.toStdString(), std::ios::binary) << vov_test::synthetic_dng(shot);
        // Opening with WB_MANUAL is what makes the window host the manual dialog. If it hosts
        // another dialog or none, the cast below yields nullptr.
        window->openImage(path, vov::ui::common_types::WB_MANUAL);
        auto* dlg = qobject_cast<whiteBalanceManualDlg*>(window->operationDialog());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; callers ASSERT on the returned pointer instead.
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }
    template <class W>
    static W* child(QWidget* dlg, const char* name) {
        // `findChild` searches all descendants by object name. On a miss the failure names the
        // widget, and nullptr goes back to the caller.
        W* w = dlg->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void typeInto(QLineEdit* edit, const QString& text) {
        // Selecting everything first makes the typed keys replace the old value instead of being
        // inserted at the cursor.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Turns a dialog colour into the two coordinates that the step's `.srce`/`.srcf` parameters
    // hold, so colours are compared in that space.
    static vov::color::_ef ef(const ui_color& colour) { return whitebalance_operation::chromaticity(colour); }
    // The chromaticity the blackbody gives at T with the tint, as the dialog
    // asks for it.
    static vov::color::_ef blackbody(float T, int tint) { return vov::BlackbodyIlluminant(T, tint / 90.f); }
};

TEST_F(ManualWhiteBalance, HighlightRecoveryStartsFromTheRawPicture) {
    struct Case {
        bool clipped;
        const char* text;
        int position;
        float recovery;
    };
    // The clipped file starts at recovery 1.50, which is slider position 9 (9 / 6 = 1.5, the scale
    // the step test checks). The unclipped file starts at 0.
    const Case kCases[] = {{true, "1.50", 9, 1.5f}, {false, "0", 0, 0.f}};
    for (const auto& c : kCases) {
        // Labels any failure with the case being run.
        SCOPED_TRACE(c.clipped);
        whiteBalanceManualDlg* dlg = openRaw(c.clipped);
        ASSERT_NE(dlg, nullptr);
        // LibRaw's own tool reads the file's as-shot white.
        const std::string file = dir.filePath(c.clipped ? "clipped.dng" : "shot.dng").toStdString();
        const auto identified = vov_test::run_command("raw-identify -v " + vov_test::quoted(file));
        EXPECT_EQ(identified.status, 0) << identified.out;
        // AsShotNeutral (0.5, 1, 0.7) as multipliers.
        const auto asShot = identified.out.find("As shot");
        ASSERT_NE(asShot, std::string::npos) << identified.out;
        // Skips "As shot" (7 characters) and the spaces after it, then compares the next 11
        // characters. The values 2, 1 and 1.42857 are 1/0.5, 1/1 and 1/0.7 from the neutral above.
        EXPECT_EQ(identified.out.compare(identified.out.find_first_not_of(' ', asShot + 7), 11, "2 1 1.42857"), 0)
            << identified.out;
        // Guards the case table: the starting recovery is only meaningful if the raw reports
        // overlights exactly when it was written clipped.
        ASSERT_EQ(vov::raw::has_overlights(*state()->get_raw_image()), c.clipped);
        EXPECT_EQ(child<editValidatorDouble>(dlg, "recoveryEdit")->text(), c.text);
        EXPECT_EQ(child<sliderDblclk>(dlg, "recoverySlider")->value(), c.position);
        EXPECT_FLOAT_EQ(dlg->highlightRecovery(), c.recovery);
        // The preview of the screen-size picture is shown.
        EXPECT_NE(dlg->previewPicture(), nullptr);
        EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
        // The manual dialog leaves the target chroma field disabled.
        EXPECT_FALSE(dlg->samples()->findChild<QLineEdit*>("targetChroma")->isEnabled());
        // The scripted Yes answers any question the close raises, so the next case starts without
        // a document left asking.
        prompts.answer = QMessageBox::Yes;
        dlg->close();
    }
}

TEST_F(ManualWhiteBalance, TheSourceStartsAsTheAsShotWhite) {
    whiteBalanceManualDlg* dlg = openRaw(false);
    ASSERT_NE(dlg, nullptr);
    const _config_params params = state()->get_params();
    // The as-shot tone rebuilt from the state's `tone_e` and `tone_f`. Its second value, times
    // 100, is the percent the source row should show; the 0.006 tolerance allows for the row's
    // rounding.
    const vov::color::_bch shot(vov::color::_vav(1.f, params.get_float("tone_e"), params.get_float("tone_f")), -1.f);
    EXPECT_NEAR(dlg->sourceColor().percent, 100.f * shot.values[1], 0.006f);
    // Keeps the comparison above from passing trivially on a zero tone.
    EXPECT_GT(dlg->sourceColor().percent, 0.f);

    // A white as-shot tone gives a white source.
    _config_params white = params;
    white.set_float("tone_e", 0.f);
    white.set_float("tone_f", 0.f);
    state()->set_params(white);
    // `setup()` rereads the state, which is how the new zero tone reaches the source.
    dlg->setup();
    // A zero tone must give exactly zero percent and zero degrees, not a rounded value.
    EXPECT_EQ(dlg->sourceColor().percent, 0.f);
    EXPECT_EQ(dlg->sourceColor().degrees, 0.f);
}

TEST_F(ManualWhiteBalance, TemperatureAndTintMoveTheWhite) {
    whiteBalanceManualDlg* dlg = openRaw(false);
    ASSERT_NE(dlg, nullptr);
    const ui_color asShot = dlg->sourceColor();
    auto* box = child<QCheckBox>(dlg, "colorTemperature");
    auto* edit = child<editValidatorInt>(dlg, "temperatureEdit");
    auto* slider = child<sliderDblclk>(dlg, "temperatureSlider");
    auto* tintSlider = child<sliderDblclk>(dlg, "tintSlider");
    // The tint only applies to a colour temperature, so its slider stays disabled until the box is
    // checked.
    EXPECT_FALSE(tintSlider->isEnabled());

    box->setChecked(true);
    EXPECT_TRUE(tintSlider->isEnabled());
    // Checking the box replaces the source with the blackbody white at 5200 K with no tint.
    const vov::color::_ef at5200 = blackbody(5200.f, 0);
    EXPECT_NEAR(ef(dlg->sourceColor()).values[0], at5200.values[0], 2e-4);
    EXPECT_NEAR(ef(dlg->sourceColor()).values[1], at5200.values[1], 2e-4);

    // The slider at 84 holds a typed 5230; 6543 moves it and snaps the edit.
    ASSERT_EQ(slider->value(), 84);
    typeInto(edit, "5230");
    EXPECT_EQ(slider->value(), 84);
    EXPECT_EQ(edit->text(), "5230");
    typeInto(edit, "6543");
    EXPECT_EQ(slider->value(), 110);
    EXPECT_EQ(edit->text(), "6500");

    // The full tint moves the white 150 / 900 across the locus.
    const vov::color::_ef untinted = ef(dlg->sourceColor());
    // Position 300 reads as tint 150 in both `tint()` and the edit.
    tintSlider->setValue(300);
    EXPECT_EQ(dlg->tint(), 150);
    EXPECT_EQ(child<editValidatorInt>(dlg, "tintEdit")->text(), "150");
    const vov::color::_ef tinted = ef(dlg->sourceColor());
    const vov::color::_ef expected = blackbody(6500.f, 150);
    EXPECT_NEAR(tinted.values[0], expected.values[0], 2e-4);
    EXPECT_NEAR(tinted.values[1], expected.values[1], 2e-4);
    // `blackbody()` passes 150 / 90 ≈ 1.67 to the illuminant. The resulting shift off the untinted
    // white in the chromaticity plane is 150 / 900 ≈ 0.167, within 2e-3.
    EXPECT_NEAR(std::hypot(tinted.values[0] - untinted.values[0], tinted.values[1] - untinted.values[1]),
                150.0 / 900.0, 2e-3);
    // The step stores the tint as the dialog shows it (150), not the value scaled for the
    // illuminant.
    EXPECT_EQ(dlg->_get_operations().get_operation_list().front().get_parameters().get_float("tint"), 150.f);

    // Unchecked: the as-shot white is back (as the row holds it, before its
    // fields rounded it).
    box->setChecked(false);
    EXPECT_NEAR(dlg->sourceColor().percent, asShot.percent, 0.006f);
    EXPECT_NEAR(dlg->sourceColor().degrees, asShot.degrees, 0.006f);
    // Unchecking disables the tint again along with restoring the white.
    EXPECT_FALSE(tintSlider->isEnabled());
}

TEST_F(ManualWhiteBalance, RecoveryPositionsSettleOnTheirOwnStep) {
    whiteBalanceManualDlg* dlg = openRaw(false);
    ASSERT_NE(dlg, nullptr);
    auto* slider = child<sliderDblclk>(dlg, "recoverySlider");
    auto* edit = child<editValidatorDouble>(dlg, "recoveryEdit");
    // Every step up, then back to the start.
    std::vector<int> positions;
    // Positions 1 to 18, then 0. The edit must show position / 6 to two places: 1 gives 0.17, 9
    // gives 1.50, 18 gives 3.00.
    for (int position = 1; position <= 18; ++position) positions.push_back(position);
    positions.push_back(0);
    for (const int position : positions) {
        SCOPED_TRACE(position);
        slider->setValue(position);
        // The edit writing its rounded text back must not move the slider off the position just
        // set.
        EXPECT_EQ(slider->value(), position);
        EXPECT_EQ(edit->text(), QString::number(position / 6.0, 'f', 2));
    }
    slider->setValue(9);
    EXPECT_EQ(edit->text(), "1.50");
    // `_get_operations()` builds the step from the controls' current values, so it carries the
    // recovery just set.
    const _operation_ui op = dlg->_get_operations();
    EXPECT_FLOAT_EQ(op.get_operation_list().front().get_parameters().get_float("highlight_recovery"), 1.5f);
}

TEST_F(ManualWhiteBalance, TheStepHasNoNameAndExactlyItsKeys) {
    whiteBalanceManualDlg* dlg = openRaw(false);
    ASSERT_NE(dlg, nullptr);
    const _operation_ui op = dlg->_get_operations();
    // The step carries no recipe, description or driver name, only parameters.
    EXPECT_TRUE(op.getRecipe().isEmpty());
    EXPECT_TRUE(op.get_description().isEmpty());
    ASSERT_EQ(op.get_operation_list().size(), 1);
    const _operation_lib step = op.get_operation_list().front();
    EXPECT_TRUE(step.get_name_driver().empty());
    std::set<std::string> keys;
    for (const auto& [key, value] : step.get_parameters()) keys.insert(key);
    // A set makes the comparison ignore order and catch both extra and missing keys. The source
    // and target keys start with a dot here, while presets use `srce` without one.
    EXPECT_EQ(keys, (std::set<std::string>{".dste", ".dstf", ".srce", ".srcf", "highlight_recovery", "tint"}));
    const vov::color::_ef white = ef(dlg->sourceColor());
    // Exact equality: the step stores the very float the source converts to, with no rounding in
    // between.
    EXPECT_EQ(step.get_parameters().get_float(".srce"), white.values[0]);
    EXPECT_EQ(step.get_parameters().get_float(".srcf"), white.values[1]);
}

TEST_F(ManualWhiteBalance, OkDevelopsTheFullSizePicture) {
    // Larger than the offscreen desktop, so that the preview is scaled down.
    whiteBalanceManualDlg* dlg = openRaw(false, 1024, 768);
    ASSERT_NE(dlg, nullptr);
    // The scaled picture is reached through a pointer kept in the state's parameters under
    // `k_scaled_key`, cast to a float bitmap.
    const auto* scaled = static_cast<const vov::image::_bitmap_image_common<float>*>(
        state()->get_params().get_pointer(_historic_image::k_scaled_key));
    ASSERT_NE(scaled, nullptr);
    // With a 1024-pixel width it must be narrower, or the test would not tell the scaled picture
    // from the full one.
    ASSERT_LT(scaled->get_meta().get_width(), 1024);
    EXPECT_EQ(dlg->previewPicture()->get_width(), scaled->get_meta().get_width());
    // Both the preview and the window's current image use the scaled width.
    EXPECT_EQ(window->getCurrentImage()->get_internal_image()->get_width(), scaled->get_meta().get_width());

    _historic_image* raw = state();
    // A pick at (100, 100) gives the step a source, and the buttons are rechecked before OK is
    // pressed.
    dlg->clickedPipette(QPoint(100, 100));
    dlg->checkButtons();
    QTest::mouseClick(dlg->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(window->operationDialog(), nullptr);
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_NE(state(), nullptr);
    // OK replaces the raw state with a new one developed at the full 1024 × 768, records one undo
    // step and enables Save.
    EXPECT_NE(state(), raw);
    EXPECT_EQ(state()->get_internal_image()->get_width(), 1024);
    EXPECT_EQ(state()->get_internal_image()->get_height(), 768);
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
    EXPECT_TRUE(window->actionSave()->isEnabled());
}

TEST_F(ManualWhiteBalance, OkMarksTheStateForTheFullSizePicture) {
    ASSERT_NE(openRaw(false), nullptr);
    _historic_image* raw = state();
    // The flag is absent or false before any OK; the `false` default covers absence.
    EXPECT_FALSE(raw->get_params().get_bool("use_original_raw_image", false));
    // A second dialog that no window hosts: its OK changes only the state.
    whiteBalanceManualDlg other(window.get());
    other.clickedOkButton();
    EXPECT_EQ(state(), raw);
    // That OK keeps the same state and only sets the flag telling it to use the full-size raw.
    EXPECT_TRUE(raw->get_params().get_bool("use_original_raw_image", false));
}

TEST_F(ManualWhiteBalance, CancelAsksOnceAndClosesTheDocument) {
    whiteBalanceManualDlg* dlg = openRaw(false);
    ASSERT_NE(dlg, nullptr);
    prompts.answer = QMessageBox::Yes;
    QTest::mouseClick(dlg->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    // Cancel asks exactly once; with Yes, the dialog goes and the document closes, leaving no
    // state.
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(window->operationDialog(), nullptr);
    EXPECT_EQ(state(), nullptr);
}

TEST_F(ManualWhiteBalance, AMergeWithManualOpensTheDialog) {
    mergeHDROperation op;
    op.m_files = vov_test::write_jpeg_bracket(dir.path().toStdString());
    // With this white-balance type, the merge stops at the manual dialog before developing.
    op.m_wb_type = 2;
    op.m_custom_file_name = "bracket";
    // Runs after every field is set, so the conversion sees the files, the type and the name.
    op._convert_params();
    window->mergeImage(op);
    auto* dlg = qobject_cast<whiteBalanceManualDlg*>(window->operationDialog());
    ASSERT_NE(dlg, nullptr);
    EXPECT_NE(dlg->previewPicture(), nullptr);
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    dlg->clickedPipette(QPoint(5, 5));
    dlg->checkButtons();
    QTest::mouseClick(dlg->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(window->operationDialog(), nullptr);
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_NE(state(), nullptr);
    // OK on the merge's dialog leaves a merged state 48 pixels wide and one undo step.
    EXPECT_EQ(state()->get_internal_image()->get_width(), 48);
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
}

// The sound answers where the dialog has nothing to read from.
TEST_F(ManualWhiteBalance, WithoutARawPictureThePipetteIsIgnored) {
    // The lambda writes a JPEG ramp and returns its path, so the picture exists before it is
    // opened.
    window->openImage([this] {
        const QString path = dir.filePath("photo.jpg");
        vov_test::save_image(*vov_test::ramp_internal(64, 48), path.toStdString(), "jpeg");
        return path;
    }(), vov::ui::common_types::WB_DEFAULT);
    // This dialog is not hosted by the window and, without a raw picture, has no preview.
    whiteBalanceManualDlg dlg(window.get());
    dlg.setup();
    EXPECT_EQ(dlg.previewPicture(), nullptr);
    dlg.samples()->setSourceColorValue(vov::color::_bch(1.f, 0.2f, 1.f));
    const ui_color before = dlg.sourceColor();
    // A pick with nothing to read from leaves the source exactly as it was set.
    dlg.clickedPipette(QPoint(3, 3));
    EXPECT_EQ(dlg.sourceColor().percent, before.percent);
    EXPECT_EQ(dlg.sourceColor().degrees, before.degrees);
}

TEST_F(ManualWhiteBalance, APresetWithoutATargetReadsWhite) {
    whiteBalanceManualDlg* dlg = openRaw(false);
    ASSERT_NE(dlg, nullptr);
    struct Case {
        const char* name;
        float tint;
        int expected;
    };
    // A tint within range is kept; huge values either way are clamped to ±150.
    const Case kCases[] = {{"in range", 40.f, 40}, {"beyond", 1e20f, 150}, {"below", -1e20f, -150}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A preset with a target first, so that a kept one would show.
        _preset_item targeted(vov::ui::common_types::_operation_type::OT_WHITE_BALANCE_MANUAL);
        _config_params withTarget;
        withTarget.set_float("dste", 0.1f);
        withTarget.set_float("dstf", 0.1f);
        targeted.set_params(withTarget);
        dlg->applyPreset(targeted);
        // The first preset must actually place a target, or the reset checked below would prove
        // nothing.
        ASSERT_GT(dlg->targetColor().percent, 0.f);

        _preset_item preset(vov::ui::common_types::_operation_type::OT_WHITE_BALANCE_MANUAL);
        _config_params params;
        params.set_float("srce", 0.05f);
        params.set_float("srcf", 0.02f);
        params.set_float("tint", c.tint);
        preset.set_params(params);
        dlg->applyPreset(preset);
        // A preset without `dste`/`dstf` resets the target to zero instead of keeping the previous
        // one.
        EXPECT_EQ(dlg->targetColor().percent, 0.f);
        EXPECT_EQ(dlg->targetColor().degrees, 0.f);
        EXPECT_EQ(dlg->tint(), c.expected);
        const vov::color::_ef source = ef(dlg->sourceColor());
        // The source follows the preset's `srce`/`srcf` to within 2e-3, whatever the tint case.
        EXPECT_NEAR(source.values[0], 0.05f, 2e-3);
        EXPECT_NEAR(source.values[1], 0.02f, 2e-3);
    }
}

}  // namespace
