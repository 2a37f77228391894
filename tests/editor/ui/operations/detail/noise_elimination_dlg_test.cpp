// The Noise Elimination dialog opened from its tool-bar action in the real
// main window, previewing on the view's noise square.

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/presets/preset_item.h"
#include "editor/support/main_window_fixture.h"
#include "ui/view/gl_scene.h"
#include "ui/operations/detail/noise_elimination_dlg.h"
#include "ui/view/tools/tool_noise.h"

namespace {

using status = operationBaseDlg::preview_status;

// Fixture that loads a photograph into the main window and opens the dialog through its tool-bar
// action; the edits and sliders helpers always list brightness radius, brightness threshold,
// colour radius, colour threshold in that order, so tests compare all four at once.
class NoiseDialog : public MainWindowTest {
protected:
    noiseEliminationDlg* open(int w = 400, int h = 300) {
        window->openImage(jpeg("noise.jpg", w, h), vov::ui::common_types::WB_DEFAULT);
        operationAction("Noise Elimination")->trigger();
        // The dialog comes from the window's current operation dialog; qobject_cast yields null if
        // that is not a noise dialog, which the tests check before use.
        return qobject_cast<noiseEliminationDlg*>(window->operationDialog());
    }
    static QStringList edits(noiseEliminationDlg* d) {
        return {d->editRadiusBrightness->text(), d->editThresholdBrightness->text(), d->editRadiusColor->text(),
                d->editThresholdColor->text()};
    }
    static std::vector<int> sliders(noiseEliminationDlg* d) {
        return {d->sliderRadiusBrightness->value(), d->sliderThresholdBrightness->value(),
                d->sliderRadiusColor->value(), d->sliderThresholdColor->value()};
    }
    static std::vector<QString> stepNames(const _operation_ui& op) {
        std::vector<QString> names;
        // Driver names in step order; an operation with no steps gives an empty list.
        for (const auto& step : op.get_operation_list()) names.push_back(QString::fromStdString(step.get_name_driver()));
        return names;
    }
    static bool okEnabled(noiseEliminationDlg* dlg) {
        // checkButtons refreshes OK from the current values, so the button's state is read only
        // after it runs.
        dlg->checkButtons();
        return dlg->findChild<QPushButton*>("okButton")->isEnabled();
    }
};

TEST_F(NoiseDialog, OpensWithColourNoiseOnAndPreviewsTheSquare) {
    noiseEliminationDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->checkColorNoise->isChecked());
    EXPECT_FALSE(dlg->checkBrightnessNoise->isChecked());
    EXPECT_FALSE(dlg->editRadiusBrightness->isEnabled());
    EXPECT_FALSE(dlg->sliderThresholdBrightness->isEnabled());
    EXPECT_TRUE(dlg->sliderThresholdColor->isEnabled());
    EXPECT_EQ(edits(dlg), QStringList({"3.00", "1.00", "3.00", "32.00"}));
    // Positions 4, 2, 4, 8 are the slider steps that show 3, 1, 3 and 32; the brightness fields
    // keep their values even though they are disabled.
    EXPECT_EQ(sliders(dlg), std::vector<int>({4, 2, 4, 8}));
    // The square's preview was asked for at once and is shown.
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    EXPECT_TRUE(window->view()->getNoiseTool()->isPreviewVisible());
    // Opening the dialog also switches the view to the noise-square tool.
    EXPECT_EQ(window->view()->currentTool(), toolNoiseSquare);
}

TEST_F(NoiseDialog, RecipeAndStepsFollowTheCheckBoxes) {
    noiseEliminationDlg* dlg = open();
    struct Case {
        bool brightness, color;
        const char* recipe;
        std::vector<QString> steps;
    };
    // Recipes join the enabled kinds with a slash, brightness first, with numbers to three
    // decimals; with neither kind the recipe is empty, no step is listed and OK is off.
    const Case kCases[] = {
        {false, true, "Noise Elimination Color(3.000pix, 32.000)", {"nr-chromatic"}},
        {true, true, "Noise Elimination Brightness(3.000pix, 1.000)/Noise Elimination Color(3.000pix, 32.000)",
         {"nr-brightness", "nr-chromatic"}},
        {true, false, "Noise Elimination Brightness(3.000pix, 1.000)", {"nr-brightness"}},
        {false, false, "", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.recipe);
        dlg->checkBrightnessNoise->setChecked(c.brightness);
        dlg->checkColorNoise->setChecked(c.color);
        EXPECT_EQ(dlg->editRadiusBrightness->isEnabled(), c.brightness);
        const _operation_ui op = dlg->_get_operations();
        EXPECT_EQ(op.getRecipe(), c.recipe);
        EXPECT_EQ(stepNames(op), c.steps);
        // OK depends only on at least one kind being on.
        EXPECT_EQ(okEnabled(dlg), c.brightness || c.color);
    }
    // Neither kind: the Default preset does nothing.
    dlg->defaultPreset();
    EXPECT_FALSE(dlg->checkColorNoise->isChecked());
}

TEST_F(NoiseDialog, SlidersAndEditsFollowEachOther) {
    noiseEliminationDlg* dlg = open();
    // The expected texts fit a colour threshold scale of a factor √2 per step: position 8 is 32,
    // and three steps below it is 32 / 2^1.5 = 11.31.
    dlg->sliderThresholdColor->setValue(5);
    EXPECT_EQ(dlg->editThresholdColor->text(), "11.31");
    const auto steps = dlg->_get_operations().get_operation_list();
    ASSERT_EQ(steps.size(), 1);
    // The parameter matches the shown text, 11.31, within float precision.
    EXPECT_FLOAT_EQ(steps[0].get_parameters().get_float("nr-chromatic.sigma"), 11.31f);

    // Brightness is switched on so that its edits and sliders are enabled and accept the typed
    // cases.
    dlg->checkBrightnessNoise->setChecked(true);
    struct Case {
        editValidatorDouble* edit;
        sliderDblclk* slider;
        const char* typed;
        int position;
    };
    // On the brightness threshold scale 1 sits at position 2 and 32 at 12, five doublings later;
    // 1000 lies beyond the colour threshold's last position, 12, and stops there.
    const Case kCases[] = {
        {dlg->editThresholdBrightness, dlg->sliderThresholdBrightness, "0.7", 1},
        {dlg->editThresholdBrightness, dlg->sliderThresholdBrightness, "32", 12},
        {dlg->editRadiusBrightness, dlg->sliderRadiusBrightness, "2.2", 2},
        {dlg->editRadiusColor, dlg->sliderRadiusColor, "2.2", 2},
        // Nothing or 0 (no logarithm) holds the slider at its end.
        {dlg->editThresholdBrightness, dlg->sliderThresholdBrightness, "0", 0},
        {dlg->editThresholdColor, dlg->sliderThresholdColor, "", 0},
        {dlg->editThresholdColor, dlg->sliderThresholdColor, "1000", 12},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        // keyClicks types one character at a time, so the slider follows each partial text and the
        // check sees where the last one leaves it.
        c.edit->clear();
        QTest::keyClicks(c.edit, c.typed);
        EXPECT_EQ(c.slider->value(), c.position);
        EXPECT_EQ(c.edit->text(), c.typed) << "the slider moved quietly";
    }
}

TEST_F(NoiseDialog, PresetsAndTheDefaultAgreeWithTheNextPreview) {
    noiseEliminationDlg* dlg = open();
    // auto takes a local copy of the parameters, so the edits below only reach the preset through
    // set_params.
    _preset_item preset(vov::ui::common_types::_operation_type::OT_NOISE_ELIMINATION);
    auto params = preset.get_params();
    params.set_string("nr-brightness", L"enable");
    params.set_string("nr-chromatic", L"Enable");
    params.set_float("radius_br", 2.5f);
    params.set_float("radius_chr", 4.f);
    params.set_float("sigma_br", 4.f);
    params.set_float("sigma_chr", 8.f);
    preset.set_params(params);
    dlg->applyPreset(preset);
    EXPECT_TRUE(dlg->checkBrightnessNoise->isChecked());
    EXPECT_FALSE(dlg->checkColorNoise->isChecked()) << "only \"enable\" turns a kind on";
    EXPECT_EQ(dlg->editRadiusBrightness->text(), "2.50");
    EXPECT_EQ(dlg->sliderRadiusBrightness->value(), 3);
    // Radius 2.5 shows as 2.50 and lands on position 3; threshold 4 is two √2 steps above 1 at
    // position 2, so it lands on position 6.
    EXPECT_EQ(dlg->sliderThresholdBrightness->value(), 6);

    _preset_item stored(vov::ui::common_types::_operation_type::OT_NOISE_ELIMINATION);
    dlg->checkColorNoise->setChecked(true);
    dlg->createPreset(stored);
    // The check box is written back as lower-case enable, the spelling that applyPreset turns on.
    EXPECT_EQ(stored.get_params().get_string("nr-chromatic"), L"enable");

    std::vector<_operation_ui> previews;
    // The recorder is connected before defaultPreset so the preview that the reset requests is
    // recorded; only the last recorded operation is checked.
    QObject::connect(dlg, &operationBaseDlg::operationPreview,
                     [&](const _operation_ui& op, const status&) { previews.push_back(op); });
    dlg->defaultPreset();
    EXPECT_EQ(edits(dlg), QStringList({"3.00", "1.00", "3.00", "32.00"}));
    EXPECT_EQ(sliders(dlg), std::vector<int>({4, 2, 4, 8}));
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.back().getRecipe(), "Noise Elimination Color(3.000pix, 32.000)");
}

TEST_F(NoiseDialog, ReturnAfterAPreviewCommitsTheWholeImageOnce) {
    noiseEliminationDlg* dlg = open(400, 300);
    toolNoise* square = window->view()->getNoiseTool();
    // The square dropped elsewhere asks for a new preview.
    cQuad moved = square->getPreviewArea();
    moved.setX(10);
    moved.setY(10);
    square->setPreviewArea(moved);
    // The signal is emitted directly, and the status must be a result again before the commit is
    // tested.
    emit square->operationPreview();
    ASSERT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);

    QSignalSpy commits(dlg, &operationBaseDlg::operationOk);
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    // One Return commits once and closes the dialog, even though a square preview was shown just
    // before.
    QTest::keyClick(dlg, Qt::Key_Return);
    EXPECT_EQ(commits.count(), 1);
    EXPECT_EQ(window->operationDialog(), nullptr);
    // Two undo entries: one from opening the photograph, one from this commit.
    EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
    // The commit covers the whole 400 x 300 image, not only the preview square.
    EXPECT_EQ(state()->get_internal_image()->get_width(), 400);
    EXPECT_EQ(state()->get_internal_image()->get_height(), 300);
    // Entry 0 holds the committed recipe, with the colour defaults only.
    EXPECT_EQ(window->undoManager()->get_operation_recipe(0), "Noise Elimination Color(3.000pix, 32.000)");
}

TEST_F(NoiseDialog, OneClickOnOkCommitsOnce) {
    noiseEliminationDlg* dlg = open(200, 150);
    QSignalSpy commits(dlg, &operationBaseDlg::operationOk);
    QTest::mouseClick(dlg->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    // A single click on OK with untouched defaults emits operationOk once and adds one undo entry.
    EXPECT_EQ(commits.count(), 1);
    EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
}

}  // namespace
