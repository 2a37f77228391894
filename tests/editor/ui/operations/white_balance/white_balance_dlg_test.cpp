// The White Balance dialog opened from its tool-bar button in the real main
// window: the source from the pipette, typed numbers or a colour
// temperature, the target typed or placed on the gamut disc, the mode, the
// presets and Reset.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/recipes/recipe.h"
#include "core/recipes/recipe_item_manager.h"
#include "core/recipes/recipe_translator.h"
#include "editor/support/real_dialog_fixture.h"
#include "helpers/image/illuminant.h"
#include "ui/widgets/color_rect.h"
#include "ui/widgets/color_samples_widget.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/widgets/gamut_widget.h"
#include "ui/widgets/slider_dblclk.h"
#include "ui/operations/white_balance/white_balance_dlg.h"

namespace {

using status = operationBaseDlg::preview_status;
using vov::configuration::_config_params;

// open() loads the photo and clicks the White Balance button, so each test starts with a fresh
// dialog on that photo.
class WhiteBalanceDialog : public RealDialogTest {
protected:
    whitebalanceDlg* open() {
        openPhoto();
        whitebalanceDlg* dlg = clickToolButton<whitebalanceDlg>("White Balance");
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }
    template <class W>
    static W* child(QWidget* dlg, const char* name) {
        W* w = dlg->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Calls checkButtons first so that OK's state matches the fields at this moment.
    static bool okEnabled(operationBaseDlg* dlg) {
        dlg->checkButtons();
        return dlg->findChild<QPushButton*>("okButton")->isEnabled();
    }
    // Types text into one of the colour row's fields, as the user does.
    static void type(QWidget* dlg, const char* field, const QString& text) {
        // selectAll followed by key clicks replaces the text as typed input, so the dialog's edit
        // handlers run for each key.
        auto* edit = child<QLineEdit>(dlg, field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void typeTemperature(QWidget* dlg, const QString& text) {
        auto* edit = child<editValidatorInt>(dlg, "temperatureEdit");
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // A press and a release of the left button on picture pixel p of the
    // gamut view.
    static void pressOnGamut(whitebalanceDlg* dlg, QPoint p) {
        _gamut_widget* view = dlg->gamutView();
        // Turns a picture pixel into a widget position: p times the zoom plus the picture offset.
        // At zoom 2, pixel (10, 20) lies at (20, 40) plus the offset.
        const QPoint at = p * view->zoomFactor() + view->pictureOffset();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    }
    static void releaseOnGamut(whitebalanceDlg* dlg, QPoint p) {
        _gamut_widget* view = dlg->gamutView();
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, p * view->zoomFactor() + view->pictureOffset());
    }
    static QColor targetSwatch(whitebalanceDlg* dlg) { return child<_color_rect>(dlg, "targetSwatch")->fillColor(); }

    // Returns an unnamed step when the list is empty, so callers never read front() of an empty
    // list. The size check has already failed in that case.
    static const _operation_lib onlyStep(const _operation_ui& op) {
        const auto steps = op.get_operation_list();
        EXPECT_EQ(steps.size(), 1);
        return steps.isEmpty() ? _operation_lib("") : steps.front();
    }
    // The chromaticity of chroma c and hue h (radians).
    static vov::color::_vav ef(float c, float h) { return vov::color::_vav(vov::color::_bch(1.f, c, h), -1.f); }
    // Two decimals of percent and degree: the numbers a field shows.
    static bool twoDecimals(float v) { return std::fabs(v * 100.f - std::round(v * 100.f)) < 1e-3f; }
};

TEST_F(WhiteBalanceDialog, OpensAskingForASource) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isDefault());
    // OK stays disabled until a source colour exists. The error message names what is missing.
    EXPECT_FALSE(okEnabled(dlg));
    EXPECT_EQ(dlg->getErrorMsg(), "Select source color");
    EXPECT_EQ(dlg->_get_operations().getRecipe(), "White Balance Standard(0.000, 0.000, 0.000, 0.000)");
    EXPECT_EQ(QString::fromStdString(onlyStep(dlg->_get_operations()).get_name_driver()), "wb-bradford");
    // The pipette is armed, the temperature controls wait for their box.
    EXPECT_EQ(window->view()->currentTool(), toolDialogPipette3);
    EXPECT_EQ(child<editValidatorInt>(dlg, "temperatureEdit")->text(), "5200");
    EXPECT_FALSE(child<editValidatorInt>(dlg, "temperatureEdit")->isEnabled());
    EXPECT_EQ(child<sliderDblclk>(dlg, "temperatureSlider")->value(), 84);
    // Chroma 0 sits at the disc's centre, (400, 400) in picture pixels.
    EXPECT_EQ(dlg->gamutView()->getMarker(), QPoint(400, 400));
    EXPECT_EQ(child<QLabel>(dlg, "zoomLabel")->text(), "100%");
}

TEST_F(WhiteBalanceDialog, TypedSourceInBrenmoorModeGivesTheLocusStep) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    auto* combo = child<QComboBox>(dlg, "modeCombo");
    combo->setFocus();
    // Down moves the combo from index 0, Standard, to index 1, Brenmoor, whose step uses the
    // wb-locus driver.
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), "Brenmoor");
    type(dlg, "sourceChroma", "12.5");
    type(dlg, "sourceHue", "30");

    const _operation_ui op = dlg->_get_operations();
    // The typed source chroma and hue are the last two numbers. The untouched target stays 0.000,
    // 0.000.
    EXPECT_EQ(op.getRecipe(), "White Balance ZUZ(0.000, 0.000, 12.500, 30.000)");
    const _operation_lib step = onlyStep(op);
    EXPECT_EQ(QString::fromStdString(step.get_name_driver()), "wb-locus");
    const _config_params params = step.get_parameters();
    EXPECT_EQ(params.get_float("wb-locus.dste"), 0.f);
    EXPECT_EQ(params.get_float("wb-locus.dstf"), 0.f);
    // 12.5% becomes chroma 0.125, and 30° becomes π/6 radians. srce and srcf must equal that
    // chromaticity's second and third values.
    const vov::color::_vav source = ef(0.125f, static_cast<float>(std::numbers::pi / 6));
    EXPECT_NEAR(params.get_float("wb-locus.srce"), source.values[1], 1e-5);
    EXPECT_NEAR(params.get_float("wb-locus.srcf"), source.values[2], 1e-5);
    EXPECT_FALSE(dlg->isDefault());
    EXPECT_TRUE(okEnabled(dlg));
    EXPECT_FALSE(dlg->hasError());
}

TEST_F(WhiteBalanceDialog, ColourTemperatureSetsTheBlackbodySource) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    type(dlg, "sourceChroma", "20");
    type(dlg, "sourceHue", "200");
    auto* box = child<QCheckBox>(dlg, "colorTemperature");
    auto* edit = child<editValidatorInt>(dlg, "temperatureEdit");
    auto* slider = child<sliderDblclk>(dlg, "temperatureSlider");
    // Checking the box enables the temperature controls and replaces the typed source with the
    // blackbody colour at the shown 5200 K.
    box->setChecked(true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(slider->isEnabled());

    // 5200 K: the blackbody's chroma and hue, as the fields show them.
    float x = 0.f, y = 0.f;
    // The blackbody gives x, y, and XYZ is built as (x, y, 1 − x − y). The 0.006 tolerance covers
    // rounding to the two decimals the fields show.
    vov::BlackbodyIlluminant(x, y, 5200.f);
    const vov::color::_Bch light(vov::color::_XYZ(x, y, 1.f - x - y), 1.f);
    EXPECT_NEAR(dlg->sourceColor().percent, 100.f * light.values[1], 0.006f);
    EXPECT_NEAR(dlg->sourceColor().degrees, ui_hue_degrees(light.values[2]), 0.006f);

    // A typed temperature moves the slider quietly; the slider writes the edit.
    typeTemperature(dlg, "5230");
    // 5230 leaves the slider at 84, the same value as 5200, while the edit keeps the typed text.
    EXPECT_EQ(slider->value(), 84);
    EXPECT_EQ(edit->text(), "5230");
    slider->setValue(100);
    EXPECT_EQ(edit->text(), "6000");

    // Out of range (pasted whole): nothing changes and OK is unavailable.
    const ui_color before = dlg->sourceColor();
    for (const char* text : {"999", "10001"}) {
        SCOPED_TRACE(text);
        // setText puts in the whole value at once, as a paste does. Both 999 and 10001 are out of
        // range, so the source, the slider, OK and the error text show the rejection.
        edit->setText(text);
        EXPECT_EQ(dlg->sourceColor().percent, before.percent);
        EXPECT_EQ(dlg->sourceColor().degrees, before.degrees);
        EXPECT_EQ(slider->value(), 100);
        EXPECT_FALSE(okEnabled(dlg));
        EXPECT_EQ(dlg->getErrorMsg(), "Incorrect input");
    }
    // A valid temperature typed again makes OK available.
    typeTemperature(dlg, "6000");
    EXPECT_TRUE(okEnabled(dlg));

    // Unchecked: the source typed before the box was checked is back.
    box->setChecked(false);
    EXPECT_FLOAT_EQ(dlg->sourceColor().percent, 20.f);
    EXPECT_FLOAT_EQ(dlg->sourceColor().degrees, 200.f);
    EXPECT_EQ(dlg->samples()->getSourceColor().percent, 20.f);
    EXPECT_FALSE(edit->isEnabled());
}

TEST_F(WhiteBalanceDialog, TheMarkOutsideTheDiscKeepsTheTarget) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    type(dlg, "sourceChroma", "10");
    // Typing dropped the preview; the box asks for it again.
    QTest::mouseClick(dlg->findChild<QCheckBox*>("previewButton"), Qt::LeftButton);
    ASSERT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    // 100 pixels right of the centre reads as about 25% at hue 0°, so the disc spans about 4
    // pixels per percent of chroma.
    const QPoint inside(500, 400);
    pressOnGamut(dlg, inside);
    EXPECT_FALSE(dlg->isOutsideGamut());
    // The swatch takes the disc's display colour under the pointer.
    EXPECT_EQ(targetSwatch(dlg), dlg->gamut().displayColor(inside));
    EXPECT_NEAR(dlg->targetColor().percent, 25.f, 0.5f);
    EXPECT_NEAR(dlg->targetColor().degrees, 0.f, 0.01f);
    releaseOnGamut(dlg, inside);
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    const ui_color kept = dlg->targetColor();

    // Beyond the disc: the dark surround shows, the target stays, the
    // release's preview is refused.
    const QPoint corner(20, 20);
    // (20, 20) lies outside the disc: the swatch shows the darker surround, the target keeps its
    // value, and checkRanges fails. So the release leaves the preview busy and OK unavailable.
    pressOnGamut(dlg, corner);
    EXPECT_TRUE(dlg->isOutsideGamut());
    EXPECT_EQ(targetSwatch(dlg), dlg->gamut().displayColor(corner));
    EXPECT_LT(qGray(targetSwatch(dlg).rgb()), qGray(dlg->gamut().displayColor(inside).rgb()));
    EXPECT_EQ(dlg->targetColor().percent, kept.percent);
    EXPECT_EQ(dlg->targetColor().degrees, kept.degrees);
    EXPECT_FALSE(dlg->checkRanges());
    releaseOnGamut(dlg, corner);
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_BUSY);
    EXPECT_FALSE(okEnabled(dlg));

    // Back inside: previews resume.
    const QPoint again(400, 300);
    // 100 pixels above the centre is hue 90°, and the target becomes valid again.
    pressOnGamut(dlg, again);
    releaseOnGamut(dlg, again);
    EXPECT_FALSE(dlg->isOutsideGamut());
    EXPECT_TRUE(dlg->checkRanges());
    EXPECT_NEAR(dlg->targetColor().degrees, 90.f, 0.01f);
}

TEST_F(WhiteBalanceDialog, AColourBeyondTheLeftEdgeMovesNothing) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    // Typing a target chroma sets the marker and the swatch that the off-disc colour below must
    // leave untouched.
    type(dlg, "targetChroma", "30");
    const QPoint mark = dlg->gamutView()->getMarker();
    const QColor swatch = targetSwatch(dlg);
    // Chroma 1.2 at hue 180 degrees lies at x = -80.
    dlg->samples()->setTargetColorValue(vov::color::_bch(1.f, 1.2f, std::numbers::pi_v<float>));
    EXPECT_EQ(dlg->gamutView()->getMarker(), mark);
    EXPECT_EQ(targetSwatch(dlg), swatch);
}

TEST_F(WhiteBalanceDialog, PickedAndPresetColoursComeBackRoundedToTwoDecimals) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    // Picks pixel (50, 10) of the 64×48 photo.
    dlg->clickedPipette(QPoint(50, 10));
    const ui_color picked = dlg->sourceColor();
    EXPECT_GT(picked.percent, 0.f);
    EXPECT_TRUE(twoDecimals(picked.percent)) << picked.percent;
    EXPECT_TRUE(twoDecimals(picked.degrees)) << picked.degrees;
    // The colour of the picture's pixel.
    const auto* image = state()->get_internal_image();
    const vov::color::_Vav linear(image->get_vav(50, 10), image->get_B0());
    // The expected colour is the pixel's vav at the image's B0, taken to the gamut's kB0 reference
    // and then to chroma and hue.
    const vov::color::_bch expected(vov::color::_vav(linear, whiteBalanceGamut::kB0), -1.f);
    EXPECT_NEAR(picked.percent, 100.f * expected.values[1], 0.006f);
    // A click beside the picture has nothing to pick.
    for (const QPoint outside : {QPoint(-1, 10), QPoint(64, 10), QPoint(5, 48)}) {
        dlg->clickedPipette(outside);
        EXPECT_EQ(dlg->sourceColor().percent, picked.percent);
        EXPECT_EQ(dlg->sourceColor().degrees, picked.degrees);
    }

    _preset_item preset(vov::ui::common_types::_operation_type::OT_WHITE_BALANCE);
    _config_params params;
    // Chroma 0.123456 shows as 12.35%, and hue 1 radian is rounded to two decimals of degrees. The
    // type wb-locus selects combo index 1. The preset holds no target, so the target stays 0.
    const vov::color::_vav source = ef(0.123456f, 1.f);
    params.set_float("srce", source.values[1]);
    params.set_float("srcf", source.values[2]);
    params.set_string("type", L"wb-locus");
    preset.set_params(params);
    dlg->applyPreset(preset);
    EXPECT_EQ(dlg->mode(), whitebalance_operation::MODE_LOCUS);
    EXPECT_EQ(child<QComboBox>(dlg, "modeCombo")->currentIndex(), 1);
    EXPECT_FLOAT_EQ(dlg->sourceColor().percent, 12.35f);
    EXPECT_TRUE(twoDecimals(dlg->sourceColor().degrees)) << dlg->sourceColor().degrees;
    EXPECT_EQ(dlg->targetColor().percent, 0.f);
}

TEST_F(WhiteBalanceDialog, APresetRoundTrips) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    type(dlg, "sourceChroma", "12.5");
    type(dlg, "sourceHue", "30");
    type(dlg, "targetChroma", "5");
    type(dlg, "targetHue", "300");
    child<QCheckBox>(dlg, "colorTemperature")->setChecked(true);
    typeTemperature(dlg, "4000");
    _preset_item preset(vov::ui::common_types::_operation_type::OT_WHITE_BALANCE);
    // The preset captures the temperature box, the temperature, and both colours. Reset clears
    // them, and applyPreset must restore each one within the 0.011 that two-decimal rounding
    // allows.
    dlg->createPreset(preset);
    const ui_color source = dlg->sourceColor();

    dlg->defaultPreset();
    EXPECT_TRUE(dlg->isDefault());
    dlg->applyPreset(preset);
    EXPECT_TRUE(child<QCheckBox>(dlg, "colorTemperature")->isChecked());
    EXPECT_EQ(child<editValidatorInt>(dlg, "temperatureEdit")->text(), "4000");
    EXPECT_NEAR(dlg->sourceColor().percent, source.percent, 0.011f);
    EXPECT_NEAR(dlg->sourceColor().degrees, source.degrees, 0.011f);
    EXPECT_NEAR(dlg->targetColor().percent, 5.f, 0.011f);
    EXPECT_NEAR(dlg->targetColor().degrees, 300.f, 0.011f);
}

TEST_F(WhiteBalanceDialog, ZoomShowsItsFactor) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    // One zoom-in shows 150%, and three zoom-outs from there show 50%.
    QTest::mouseClick(child<QPushButton>(dlg, "zoomIn"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(dlg, "zoomLabel")->text(), "150%");
    for (int i = 0; i < 3; ++i) QTest::mouseClick(child<QPushButton>(dlg, "zoomOut"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(dlg, "zoomLabel")->text(), "50%");
}

TEST_F(WhiteBalanceDialog, ResetReturnsToTheStandardMode) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    auto* combo = child<QComboBox>(dlg, "modeCombo");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(dlg->mode(), whitebalance_operation::MODE_LOCUS);
    type(dlg, "sourceChroma", "12.5");
    // Reset also returns the combo to index 0 and the mode to Standard, not only the colours.
    dlg->defaultPreset();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(dlg->mode(), whitebalance_operation::MODE_STANDARD);
    EXPECT_TRUE(dlg->isDefault());

    type(dlg, "sourceChroma", "12.5");
    ASSERT_TRUE(okEnabled(dlg));
    // OK closes the dialog. The committed recipe is Standard with the 12.5 source typed after the
    // reset.
    QTest::mouseClick(dlg->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(window->operationDialog(), nullptr);
    EXPECT_EQ(undoCount(), 2u);
    EXPECT_EQ(lastRecipe(), "White Balance Standard(0.000, 0.000, 12.500, 0.000)");
}

TEST_F(WhiteBalanceDialog, ADisplayChangeRendersTheDiscAgain) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    type(dlg, "sourceChroma", "40");
    // 160 pixels right of the centre is 40% at hue 0°, the typed source, so the source marker and
    // swatch sit at this point of the disc.
    const QRgb before = dlg->gamut().displayColor(QPoint(560, 400)).rgb();
    // After the window's display-change signal the disc is drawn again. The pixel under the marker
    // and the source swatch must still match.
    emit window->updateImages();
    EXPECT_EQ(dlg->gamut().displayColor(QPoint(560, 400)).rgb(), before);
    EXPECT_EQ(dlg->gamutView()->getMarkerX(), QPoint(560, 400));
    EXPECT_EQ(child<_color_rect>(dlg, "sourceSwatch")->fillColor().rgb(), before);
}

TEST_F(WhiteBalanceDialog, TheRecipeTextReplaysAsTheSameStep) {
    whitebalanceDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    auto* combo = child<QComboBox>(dlg, "modeCombo");
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        combo->setFocus();
        // Up returns the combo to Standard (mode 0), and Down moves it to Brenmoor (mode 1).
        QTest::keyClick(combo, mode == 0 ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(dlg->mode(), mode);
        type(dlg, "sourceChroma", "12.5");
        type(dlg, "sourceHue", "30");
        type(dlg, "targetChroma", "4.25");
        type(dlg, "targetHue", "200");
        const _operation_ui op = dlg->_get_operations();
        const _operation_lib step = onlyStep(op);

        // The recipe line as a recipe file holds it, read back.
        const auto items = vov::image::r_translate(vov::image::_recipe("r", "2.12.0", {op.getRecipe()}));
        ASSERT_EQ(items.size(), 1);
        _recipe_item_manager manager;
        manager.parse_recipe(nullptr, items, 64, 48, "2.12.0");
        ASSERT_EQ(manager.get_recipe_items().size(), 1);
        const _operation_lib replayed = manager.get_recipe_items().at(0);
        EXPECT_EQ(replayed.get_name_driver(), step.get_name_driver());
        for (const char* key : {"srce", "srcf", "dste", "dstf"}) {
            SCOPED_TRACE(key);
            const std::string name = step.get_name_driver() + "." + key;
            EXPECT_NEAR(replayed.get_parameters().get_float(name), step.get_parameters().get_float(name), 1e-4);
        }
    }
}

}  // namespace
