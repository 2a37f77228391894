// The Brightness/Contrast and Shadow/Highlight dialogs and their operations,
// on an owner that answers the image queries the main window answers: the
// steps and recipe texts they build, their sliders and fields, their presets
// and the recipe conversion of a shadow-highlight step.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QVariantMap>
#include <QWidget>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "core/recipes/shadow_highlight_operation_recipe.h"
#include "editor/support/editing_fixture.h"
#include "ui/operations/tone/brightness_contrast_dlg.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/operations/tone/shadow_highlight_dlg.h"
#include "ui/widgets/slider_dblclk.h"

namespace {

using vov::configuration::_config_params;
using e_type = _operation_ui::e_operation_type;

// What the main window tells a dialog about its image.
class imageOwner : public QWidget {
    Q_OBJECT
public:
    // The answers the dialogs read through the slots below. The tests set them directly: the size
    // feeds the radius in pixels, and b0 feeds the shadow-highlight midtone minimum.
    int width = 4000;
    int height = 3000;
    float b0 = 0.f;
    // Null unless a test sets it, so getOriginalImage returns null throughout these tests.
    _historic_image* image = nullptr;
    int radius = 0;

public slots:
    // Returned under the keys width and height; the tests change these to move the pixel radius.
    QVariantMap getImageWidthHeight() { return {{"width", width}, {"height", height}}; }
    float getImageB0() { return b0; }
    _historic_image* getOriginalImage() { return image; }
    int getPixelRadius() { return radius; }
};

// Builds an owner whose B0 is set from the monitor brightness reported by the shared singleton,
// then creates the dialogs as the owner's children.
class ToneDialogs : public vov_test::EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        owner = std::make_unique<imageOwner>();
        // Read from the singleton, so every expected value is written relative to white instead of
        // as an absolute number.
        white = _doraravovoz::instance()->get_monitor_brightness();
        // An ordinary photograph: its B0 a thousandth of the monitor white.
        owner->b0 = white / 1024;
    }
    void TearDown() override {
        owner.reset();
        EditingTest::TearDown();
    }

    // A missing child fails the current test with its name but still returns null, so the calling
    // line goes on with a null pointer.
    template <class T>
    T* child(QWidget* dlg, const char* name) {
        T* found = dlg->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    sliderDblclk* slider(QWidget* dlg, const char* name) { return child<sliderDblclk>(dlg, name); }
    editValidatorDouble* edit(QWidget* dlg, const char* name) { return child<editValidatorDouble>(dlg, name); }
    // Types the text as a user does (the field is emptied first).
    static void type(editValidatorDouble* field, const QString& text) {
        // Emptying the field first means the validator sees every keystroke of the new text, as it
        // would with a user typing.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Gets a step's parameters by its index in the operation's step list; at throws on a bad
    // index.
    static _config_params step(const _operation_ui& op, int index) {
        return op.get_operation_list().at(index).get_parameters();
    }
    static std::string name(const _operation_ui& op, int index) {
        return op.get_operation_list().at(index).get_name_driver();
    }

    std::unique_ptr<imageOwner> owner;
    float white = 0.f;
};

// ---------------------------------------------------------------- Brightness/Contrast

class BrightnessContrast : public ToneDialogs {
protected:
    void SetUp() override {
        ToneDialogs::SetUp();
        // Owned by its parent widget, so resetting the owner in TearDown deletes the dialog too.
        dlg = new brightnessContrastDlg(owner.get());
    }
    QPushButton* ok() const { return dlg->findChild<QPushButton*>("okButton"); }
    brightnessContrastDlg* dlg = nullptr;  // the owner's child
};

// At its defaults the dialog gives brightness 0 EV, contrast 1 and local contrast 1, with a 2.5 %
// radius. That is 75 pixels on the owner's 4000 x 3000 image, measured on the shorter side. OK
// stays disabled because nothing would change, while presets remain available.
TEST_F(BrightnessContrast, DefaultsLeaveTheImageAsItIsAndOkDisabled) {
    for (const auto& [field, text] : std::vector<std::pair<const char*, const char*>>{
             {"brightnessEdit", "0.00"}, {"contrastEdit", "1.00"}, {"localContrastEdit", "1.00"},
             {"radiusEdit", "2.50"}}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(edit(dlg, field)->text(), text);
    }
    EXPECT_TRUE(child<QCheckBox>(dlg, "keepLocalContrast")->isChecked());
    EXPECT_EQ(slider(dlg, "haloSlider")->toolTip(), "Fast");
    const _operation_ui op = dlg->_get_operations();
    EXPECT_EQ(op.getRecipe(), "Brightness(0.000EV)/Contrast(1.000)/Local Contrast(1.000, 2.500%, 1)");
    EXPECT_EQ(op.get_description(), "Brightness/Contrast");
    ASSERT_EQ(op.get_operation_list().size(), 3);
    EXPECT_EQ(name(op, 0), "brightness");
    EXPECT_EQ(step(op, 0).get_float("brightness.EV"), 0.f);
    EXPECT_EQ(name(op, 1), "contrast");
    EXPECT_EQ(step(op, 1).get_float("contrast.gamma"), 1.f);
    EXPECT_EQ(step(op, 1).get_float("contrast.Binvariant"), 0.25494695f);
    EXPECT_EQ(name(op, 2), "local-contrast");
    EXPECT_EQ(step(op, 2).get_float("local-contrast.gamma"), 1.f);
    EXPECT_EQ(step(op, 2).get_float("local-contrast.radius"), 75.f);
    dlg->checkButtons();
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_TRUE(dlg->findChild<QPushButton*>("toolButtonPresets")->isEnabled());
}

// A slider moved by the user writes its field; a typed value moves its
// slider (clamped to its ends: no NaN or infinity reaches an int).
TEST_F(BrightnessContrast, SlidersAndFieldsFollowEachOther) {
    struct SliderCase {
        const char* slider;
        int position;
        const char* field;
        const char* text;
    };
    // The brightness slider maps -5 to 5 EV over 0 to 60, six positions per EV, so 60 reads 5.00.
    // The contrast slider reads 0.33 at its lower end, and radius position 19 reads 12.00.
    const SliderCase moves[] = {
        {"brightnessSlider", 0, "brightnessEdit", "-5.00"},
        {"brightnessSlider", 60, "brightnessEdit", "5.00"},
        {"contrastSlider", 0, "contrastEdit", "0.33"},
        {"localContrastSlider", 120, "localContrastEdit", "3.00"},
        {"radiusSlider", 19, "radiusEdit", "12.00"},
    };
    for (const auto& c : moves) {
        SCOPED_TRACE(std::string(c.slider) + " " + std::to_string(c.position));
        slider(dlg, c.slider)->setValue(c.position);
        EXPECT_EQ(edit(dlg, c.field)->text(), c.text);
    }
    struct TypedCase {
        const char* field;
        const char* text;
        const char* slider;
        int position;
        bool valid;
    };
    // Typed values move their sliders: -1 EV is (-1 + 5) × 6 = 24, and 10 EV is clamped to 60.
    // Invalid text such as "-", "0" or "" still leaves the slider at the position listed here.
    const TypedCase typed[] = {
        {"brightnessEdit", "10", "brightnessSlider", 60, true},
        {"brightnessEdit", "-1", "brightnessSlider", 24, true},
        {"brightnessEdit", "-", "brightnessSlider", 30, false},
        {"contrastEdit", "0.5", "contrastSlider", 22, true},
        {"contrastEdit", "0", "contrastSlider", 0, false},
        {"contrastEdit", "", "contrastSlider", 0, false},
        {"radiusEdit", "2.4", "radiusSlider", 6, true},
        {"radiusEdit", "13", "radiusSlider", 19, false},
        {"radiusEdit", "0", "radiusSlider", 0, false},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        type(edit(dlg, c.field), c.text);
        EXPECT_EQ(slider(dlg, c.slider)->value(), c.position);
        EXPECT_EQ(edit(dlg, c.field)->valid(), c.valid);
    }
    // After the invalid radius "0", radiusPercent reads 0.
    EXPECT_DOUBLE_EQ(dlg->radiusPercent(), 0);
    type(edit(dlg, "radiusEdit"), "2.4");
    EXPECT_DOUBLE_EQ(dlg->radiusPercent(), 2.4);
}

// While keepLocalContrast is checked, local contrast follows 1 / contrast, rounded to two
// decimals: 2 gives 0.50 and 0.3 gives 3.33. Typing a local value unchecks the box and stops the
// following, and checking it again restores 1 / contrast.
TEST_F(BrightnessContrast, KeepLocalContrastFollowsTheContrastUntilTheLocalValueIsTouched) {
    type(edit(dlg, "contrastEdit"), "2");
    EXPECT_EQ(edit(dlg, "localContrastEdit")->text(), "0.50");
    EXPECT_DOUBLE_EQ(dlg->localContrastPower(), 0.5);
    type(edit(dlg, "contrastEdit"), "0.3");
    EXPECT_DOUBLE_EQ(dlg->localContrastPower(), 3.33);
    EXPECT_TRUE(child<QCheckBox>(dlg, "keepLocalContrast")->isChecked());

    type(edit(dlg, "localContrastEdit"), "1.5");
    EXPECT_FALSE(child<QCheckBox>(dlg, "keepLocalContrast")->isChecked());
    EXPECT_FALSE(dlg->keepLocalContrast());
    type(edit(dlg, "contrastEdit"), "2");
    EXPECT_DOUBLE_EQ(dlg->localContrastPower(), 1.5);
    // Checking the box again brings the local value back to 1 / contrast.
    child<QCheckBox>(dlg, "keepLocalContrast")->setChecked(true);
    EXPECT_DOUBLE_EQ(dlg->localContrastPower(), 0.5);
}

// With halo reduction off, the radius is the percentage of the shorter side: 2.5 % of 3000 is 75
// and 0.1 % is 3. With it on, the 0.1 % case becomes 10, and the step is renamed 3local-contrast
// with a mask threshold and a grid radius. The grid radius is 5, 7 and 10 for slider values 1, 2
// and 3. An image of 0 x 0 gives 0 pixels.
TEST_F(BrightnessContrast, HaloReductionRadiusThresholdAndGrid) {
    struct Case {
        int width, height;
        const char* radius;
        const char* local;
        int halo;  // 0: off
        float pixels, threshold, grid;
    };
    const Case cases[] = {
        {5000, 3000, "2.5", "1", 1, 75, 1, 5},
        {5000, 3000, "0.1", "1", 0, 3, 0, 0},
        {5000, 3000, "0.1", "1", 1, 10, 1, 5},
        {5000, 3000, "2.5", "3", 2, 75, 0.1f, 7},
        {5000, 3000, "2.5", "2", 2, 75, 0.2f, 7},
        {5000, 3000, "2.5", "2", 3, 75, float(0.1 / 2.75), 10},
        {5000, 3000, "2.5", "1.5", 3, 75, 0.1f, 10},
        {0, 0, "2.5", "2", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.radius << "% local " << c.local
                                        << " halo " << c.halo);
        owner->width = c.width;
        owner->height = c.height;
        type(edit(dlg, "radiusEdit"), c.radius);
        type(edit(dlg, "localContrastEdit"), c.local);
        child<QCheckBox>(dlg, "reduceHaloArtifact")->setChecked(c.halo != 0);
        // The halo slider is kept at 1 or more even when halo reduction is off, so only the
        // checkbox decides whether halo parameters are written.
        slider(dlg, "haloSlider")->setValue(std::max(c.halo, 1));
        const _operation_ui op = dlg->_get_operations();
        const std::string s = c.halo ? "3local-contrast" : "local-contrast";
        ASSERT_EQ(name(op, 2), s);
        const _config_params p = step(op, 2);
        EXPECT_EQ(p.get_float(s + ".radius"), c.pixels);
        EXPECT_EQ(p.has(s + ".maskthreshold"), c.halo != 0);
        if (c.halo) {
            EXPECT_EQ(p.get_float(s + ".maskthreshold"), c.threshold);
            EXPECT_EQ(p.get_float(s + ".gridradius"), c.grid);
            EXPECT_TRUE(op.getRecipe().contains("Local Contrast 2(")) << op.getRecipe().toStdString();
        }
    }
}

// A local contrast of exactly 1 adds no task to the progress reporter, leaving the two for
// brightness and contrast; any other value adds a third.
TEST_F(BrightnessContrast, TheReporterCountsALocalStepOnlyWhenItChangesSomething) {
    for (const auto& [local, tasks] : std::vector<std::pair<const char*, int>>{{"1", 2}, {"1.01", 3}, {"0.5", 3}}) {
        SCOPED_TRACE(local);
        type(edit(dlg, "localContrastEdit"), local);
        _progress_reporter::get()->reset();
        dlg->_get_operations();
        EXPECT_EQ(_progress_reporter::get()->get_count_tasks(), tasks);
    }
}

// A gray-pipette pick alone enables OK, even when it gives 0 EV. defaultPreset clears the pick,
// the values and the pipette button, and the label returns to "0 EV".
TEST_F(BrightnessContrast, ResetAfterAPipetteGivesTheDefaultsBack) {
    child<QToolButton>(dlg, "grayPipette")->click();
    EXPECT_EQ(dlg->pipetteMode(), brightnessContrastOperation::PIPETTE_GRAY);
    // A grey at 18 % of the monitor white needs no change, but counts as a pick.
    ASSERT_TRUE(dlg->setPipette(vov::color::_Vav(white * 0.18f, 0.f, 0.f)));
    EXPECT_TRUE(child<QLabel>(dlg, "evLabel")->text().endsWith("0.00 EV"));
    dlg->checkButtons();
    EXPECT_TRUE(ok()->isEnabled());
    type(edit(dlg, "contrastEdit"), "2");
    dlg->defaultPreset();
    EXPECT_EQ(child<QLabel>(dlg, "evLabel")->text(), "0 EV");
    EXPECT_EQ(edit(dlg, "contrastEdit")->text(), "1.00");
    EXPECT_EQ(edit(dlg, "localContrastEdit")->text(), "1.00");
    EXPECT_TRUE(child<QCheckBox>(dlg, "keepLocalContrast")->isChecked());
    EXPECT_FALSE(child<QToolButton>(dlg, "grayPipette")->isChecked());
    dlg->checkButtons();
    EXPECT_FALSE(ok()->isEnabled());
}

// The bright pipette sets the brightness that brings the picked value to white: white / 2 needs +1
// EV, which is slider position (1 + 5) × 6 = 36. Choosing the gray pipette unchecks the bright
// one. A pick of 0 or below is refused, shows "N/A" and keeps the brightness.
TEST_F(BrightnessContrast, PipettesSetTheExposureAndABlackPickChangesNothing) {
    child<QToolButton>(dlg, "brightPipette")->click();
    ASSERT_TRUE(dlg->setPipette(vov::color::_Vav(white / 2, 0.f, 0.f)));
    EXPECT_DOUBLE_EQ(dlg->brightness(), 1.0);
    EXPECT_EQ(edit(dlg, "brightnessEdit")->text(), "1.00");
    EXPECT_EQ(slider(dlg, "brightnessSlider")->value(), 36);
    EXPECT_EQ(child<QLabel>(dlg, "evLabel")->text(), "1.00 EV");

    child<QToolButton>(dlg, "grayPipette")->click();
    EXPECT_FALSE(child<QToolButton>(dlg, "brightPipette")->isChecked());
    for (float b : {0.f, -1.f}) {
        EXPECT_FALSE(dlg->setPipette(vov::color::_Vav(b, 0.f, 0.f)));
        EXPECT_EQ(child<QLabel>(dlg, "evLabel")->text(), "N/A");
        EXPECT_DOUBLE_EQ(dlg->brightness(), 1.0);
    }
}

// A preset stores the dialog's values under its own keys, gamma being 1 / 1.2 rounded to 0.83.
// Applying it after a reset rebuilds the same recipe, halo slider included.
TEST_F(BrightnessContrast, PresetsRoundTrip) {
    type(edit(dlg, "brightnessEdit"), "1.5");
    type(edit(dlg, "contrastEdit"), "1.2");
    type(edit(dlg, "radiusEdit"), "4");
    child<QCheckBox>(dlg, "reduceHaloArtifact")->setChecked(true);
    slider(dlg, "haloSlider")->setValue(3);
    _preset_item preset(e_type::OT_BRIGHTNESS_CONTRAST);
    dlg->createPreset(preset);
    const _config_params p = preset.get_params();
    EXPECT_EQ(p.get_float("EV"), 1.5f);
    EXPECT_EQ(p.get_float("power"), 1.2f);
    EXPECT_EQ(p.get_float("gamma"), 0.83f);
    EXPECT_EQ(p.get_float("radius_float"), 4.f);
    EXPECT_EQ(p.get_int("reduce_halo_slider"), 3);
    EXPECT_EQ(p.get_string("keep_local_contrast"), L"true");
    EXPECT_EQ(p.get_string("operation_type"), L"3local-contrast");

    dlg->defaultPreset();
    dlg->applyPreset(preset);
    EXPECT_EQ(dlg->_get_operations().getRecipe().toStdString(),
              "Brightness(1.500EV)/Contrast(1.200)/Local Contrast 2(0.830, 4.000%, 3)");
    EXPECT_TRUE(child<QCheckBox>(dlg, "keepLocalContrast")->isChecked());
    EXPECT_EQ(slider(dlg, "haloSlider")->value(), 3);

    // Reading stops at the first missing key; what was read stays.
    _preset_item partial(e_type::OT_BRIGHTNESS_CONTRAST);
    // A preset with only EV and power: those two are applied, and the radius keeps the 4 % applied
    // from the first preset.
    _config_params q;
    q.set_float("EV", -2.f);
    q.set_float("power", 0.5f);
    partial.set_params(q);
    dlg->applyPreset(partial);
    EXPECT_DOUBLE_EQ(dlg->brightness(), -2.0);
    EXPECT_DOUBLE_EQ(dlg->contrastPower(), 0.5);
    EXPECT_DOUBLE_EQ(dlg->radiusPercent(), 4.0);
}

// ---------------------------------------------------------------- Shadow/Highlight

class ShadowHighlight : public ToneDialogs {
protected:
    // Created with the owner as parent, so the owner frees it; the midtone minimum is read from
    // the owner's b0 when the dialog is built.
    shadowHighlightDlg* make() { return new shadowHighlightDlg(owner.get()); }
};

// The default midtone -2 EV is slider position (-2 + 10) × 6 = 48. It becomes a Binvariant of 2^-2
// × white = 0.25 × white. Without halo reduction there is no mask threshold.
TEST_F(ShadowHighlight, DefaultsAndTheirStep) {
    shadowHighlightDlg* dlg = make();
    EXPECT_EQ(edit(dlg, "midtoneEdit")->text(), "-2.00");
    EXPECT_EQ(slider(dlg, "midtoneSlider")->value(), 48);
    const _operation_ui op = dlg->_get_operations();
    EXPECT_EQ(op.getRecipe(), "Shadow Highlight(-2.000EV, 1.000, 1.000, 2.500%, 1)");
    EXPECT_EQ(op.get_description(), "Shadow/Highlight");
    ASSERT_EQ(op.get_operation_list().size(), 1);
    EXPECT_EQ(name(op, 0), "shadow-highlight");
    const _config_params p = step(op, 0);
    EXPECT_EQ(p.get_float("shadow-highlight.shadow"), 1.f);
    EXPECT_EQ(p.get_float("shadow-highlight.highlight"), 1.f);
    EXPECT_EQ(p.get_float("shadow-highlight.radius"), 75.f);
    EXPECT_EQ(p.get_float("shadow-highlight.Binvariant"), 0.25f * white);
    EXPECT_FALSE(p.has("shadow-highlight.maskthreshold"));
    EXPECT_TRUE(dlg->findChild<QPushButton*>("toolButtonPresets")->isEnabled());
}

// Radius in pixels again follows the shorter side. Unlike brightness/contrast, the smallest result
// here is 1 pixel: 0.5 % of 100 and a 0 x 0 image both give 1. The halo thresholds depend on the
// highlight and shadow values, as the 0.2 / 1.5 and 0.1 / 2.75 cases show.
TEST_F(ShadowHighlight, RadiusInPixelsAndHaloParameters) {
    struct Case {
        int width, height;
        const char* radius;
        const char* highlight;
        const char* shadow;
        int halo;  // 0: off
        float pixels, threshold, grid;
    };
    const Case cases[] = {
        {4000, 3000, "2.5", "1", "1", 0, 75, 0, 0},
        {4000, 3000, "0.1", "1", "1", 0, 3, 0, 0},
        {4000, 3000, "0.1", "1", "1", 1, 10, 1, 5},
        {200, 100, "0.5", "1", "1", 0, 1, 0, 0},
        {0, 0, "2.5", "1", "1", 0, 1, 0, 0},
        {4000, 3000, "2.5", "0.4", "1", 2, 75, 0.2f / 1.5f, 7},
        {4000, 3000, "2.5", "0.5", "2", 3, 75, 0.1f / 2.75f, 10},
        {4000, 3000, "2.5", "1", "1", 3, 75, 0.1f, 10},
    };
    // One dialog serves every case, so each case retypes all three fields.
    shadowHighlightDlg* dlg = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.radius << "% " << c.highlight
                                        << "/" << c.shadow << " halo " << c.halo);
        owner->width = c.width;
        owner->height = c.height;
        type(edit(dlg, "radiusEdit"), c.radius);
        type(edit(dlg, "highlightEdit"), c.highlight);
        type(edit(dlg, "shadowEdit"), c.shadow);
        child<QCheckBox>(dlg, "reduceHaloArtifact")->setChecked(c.halo != 0);
        slider(dlg, "haloSlider")->setValue(std::max(c.halo, 1));
        const _operation_ui op = dlg->_get_operations();
        const std::string s = c.halo ? "3shadow-highlight" : "shadow-highlight";
        ASSERT_EQ(name(op, 0), s);
        const _config_params p = step(op, 0);
        EXPECT_EQ(p.get_float(s + ".radius"), c.pixels);
        EXPECT_EQ(p.has(s + ".gridradius"), c.halo != 0);
        if (c.halo) {
            EXPECT_EQ(p.get_float(s + ".maskthreshold"), c.threshold);
            EXPECT_EQ(p.get_float(s + ".gridradius"), c.grid);
            EXPECT_TRUE(op.getRecipe().startsWith("Shadow Highlight 2(")) << op.getRecipe().toStdString();
        }
    }
}

TEST_F(ShadowHighlight, MidtoneScaleAndMinimum) {
    // The midtone slider spans -10 to 0 EV over 0 to 60, six positions per EV. Going from position
    // 47 to a midtone and back lands on 46, one position lower.
    EXPECT_EQ(shadowHighlightDlg::midtoneToSlider(-2.f), 48);
    EXPECT_EQ(shadowHighlightDlg::midtoneToSlider(shadowHighlightDlg::sliderToMidtone(47)), 46);
    EXPECT_EQ(shadowHighlightDlg::sliderToMidtone(0), -10.f);
    EXPECT_EQ(shadowHighlightDlg::sliderToMidtone(60), 0.f);
    // Out of the slider (or not a number): its ends, never an undefined int.
    EXPECT_EQ(shadowHighlightDlg::midtoneToSlider(-1000.f), 0);
    EXPECT_EQ(shadowHighlightDlg::midtoneToSlider(std::nanf("")), 0);
    EXPECT_EQ(shadowHighlightDlg::midtoneToSlider(-INFINITY), 0);

    struct Case {
        float log2Ratio;
        float minimum;
    };
    // GetMidtoneMin takes log2 of B0 / white and raises it to two decimals: -3.456 gives -3.45,
    // and -3 gives -2.99. Results below -10 are clamped to -10.
    for (const Case& c : {Case{-3.456f, -3.45f}, Case{-12.f, -10.f}, Case{-3.f, -2.99f}}) {
        SCOPED_TRACE(c.log2Ratio);
        EXPECT_NEAR(shadowHighlightOperation::GetMidtoneMin(std::exp2(c.log2Ratio) * 2.f, 2.f), c.minimum, 1e-6f);
    }
    // A B0 of 0 or NaN gives the lowest midtone, -10.
    EXPECT_EQ(shadowHighlightOperation::GetMidtoneMin(0.f, 2.f), -10.f);
    EXPECT_EQ(shadowHighlightOperation::GetMidtoneMin(std::nanf(""), 2.f), -10.f);
}

// On a bright image the default midtone (-2 EV) lies below what the image
// allows: the slider snaps to the minimum and the midtone is the minimum,
// not a value nothing set.
TEST_F(ShadowHighlight, ABrightImageStartsAtItsMinimum) {
    // A B0 of 2^-1.537 × white gives a minimum of -1.53, above the default -2, so the dialog
    // starts at the minimum.
    owner->b0 = white * std::exp2(-1.537f);
    const float minimum = shadowHighlightOperation::GetMidtoneMin(owner->b0, white);
    ASSERT_NEAR(minimum, -1.53f, 1e-6f);
    shadowHighlightDlg* dlg = make();
    EXPECT_EQ(float(dlg->midtone()), minimum);
    EXPECT_EQ(edit(dlg, "midtoneEdit")->text(), "-1.53");
    const _operation_ui op = dlg->_get_operations();
    EXPECT_EQ(op.getRecipe(), "Shadow Highlight(-1.530EV, 1.000, 1.000, 2.500%, 1)");
    EXPECT_FLOAT_EQ(step(op, 0).get_float("shadow-highlight.Binvariant"), std::exp2(minimum) * white);

    // A slider move below the minimum keeps the midtone and narrows the field.
    slider(dlg, "midtoneSlider")->setValue(10);
    // The slider is put back to the minimum's position and the midtone stays unchanged.
    EXPECT_EQ(float(dlg->midtone()), minimum);
    EXPECT_EQ(slider(dlg, "midtoneSlider")->value(), shadowHighlightDlg::midtoneToSlider(minimum));
    EXPECT_EQ(edit(dlg, "midtoneEdit")->text(), "-1.53");
    type(edit(dlg, "midtoneEdit"), "-3");
    // -3 lies below the minimum, so the field reports invalid.
    EXPECT_FALSE(edit(dlg, "midtoneEdit")->valid());
    // A midtone below the minimum never reaches the step.
    EXPECT_FLOAT_EQ(step(dlg->_get_operations(), 0).get_float("shadow-highlight.Binvariant"),
                    std::exp2(minimum) * white);
}

// Typing into each field moves its slider, clamped to the ends. An empty shadow field gives 0, and
// an empty midtone field gives 60, the 0 EV end.
TEST_F(ShadowHighlight, PowerAndRadiusFieldsMoveTheirSliders) {
    shadowHighlightDlg* dlg = make();
    struct Case {
        const char* field;
        const char* text;
        const char* slider;
        int position;
    };
    const Case cases[] = {
        {"highlightEdit", "0.5", "highlightSlider", 22}, {"shadowEdit", "3", "shadowSlider", 120},
        {"shadowEdit", "0", "shadowSlider", 0},          {"shadowEdit", "", "shadowSlider", 0},
        {"radiusEdit", "2.2", "radiusSlider", 6},        {"radiusEdit", "20", "radiusSlider", 19},
        {"radiusEdit", "0.3", "radiusSlider", 0},        {"midtoneEdit", "-2", "midtoneSlider", 48},
        {"midtoneEdit", "", "midtoneSlider", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        type(edit(dlg, c.field), c.text);
        EXPECT_EQ(slider(dlg, c.slider)->value(), c.position);
    }
    // The lower end of the highlight slider reads 0.33, like the contrast slider.
    slider(dlg, "highlightSlider")->setValue(0);
    EXPECT_EQ(edit(dlg, "highlightEdit")->text(), "0.33");
}

// The preset stores the radius as radius_float and has no radius key. Setting the halo slider to 1
// and the operation type to 3shadow-highlight in the stored params, then applying them, turns halo
// reduction on with the slider at 2.
TEST_F(ShadowHighlight, PresetsCarryTheirKeys) {
    shadowHighlightDlg* dlg = make();
    type(edit(dlg, "highlightEdit"), "0.8");
    type(edit(dlg, "radiusEdit"), "5");
    _preset_item preset(e_type::OT_SHADOW_HIGHLIGHT);
    dlg->createPreset(preset);
    _config_params p = preset.get_params();
    EXPECT_EQ(p.get_string("operation_type"), L"shadow-highlight");
    EXPECT_EQ(p.get_float("radius_float"), 5.f);
    EXPECT_FALSE(p.has("radius"));
    EXPECT_EQ(p.get_float("midtone"), -2.f);
    EXPECT_EQ(p.get_int("reduce_halo_slider"), 0);

    p.set_int("reduce_halo_slider", 1);
    p.set_string("operation_type", L"3shadow-highlight");
    preset.set_params(p);
    dlg->defaultPreset();
    dlg->applyPreset(preset);
    EXPECT_EQ(slider(dlg, "haloSlider")->value(), 2);
    EXPECT_TRUE(child<QCheckBox>(dlg, "reduceHaloArtifact")->isChecked());
    EXPECT_EQ(dlg->_get_operations().getRecipe().toStdString(),
              "Shadow Highlight 2(-2.000EV, 0.800, 1.000, 5.000%, 2)");
}

// convert turns a recipe step written with a midtone in EV and a radius in percent into absolute
// values for the image. The midtone becomes exp2(max(EV, minimum)) × white and the radius becomes
// pixels. The name key is removed and the other keys are kept.
TEST_F(ShadowHighlight, RecipeStepsBecomeAbsoluteForTheImage) {
    struct Case {
        const char* name;
        float midtoneEV;
        float percent;
        int width, height;
        bool owned;
        float pixels;
    };
    // -20 EV is raised to the owner's minimum, -10. Without an owner the minimum also comes out at
    // -10, so -12 becomes -10.
    const Case cases[] = {
        {"shadow-highlight", -2.f, 2.5f, 4000, 3000, true, 75.f},
        {"3shadow-highlight", -0.5f, 0.1f, 4000, 3000, true, 3.f},
        {"shadow-highlight", -2.f, 0.5f, 200, 100, true, 1.f},
        {"shadow-highlight", -20.f, 2.5f, 4000, 3000, true, 75.f},
        {"shadow-highlight", -12.f, 2.5f, 4000, 3000, false, 75.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.midtoneEV << " " << c.percent);
        _config_params p;
        p.set_string("name", QString(c.name).toStdWString());
        p.set_float(std::string(c.name) + ".Binvariant", c.midtoneEV);
        p.set_float(std::string(c.name) + ".radius", c.percent);
        p.set_float(std::string(c.name) + ".shadow", 1.5f);
        _operation_lib step(c.name, p);
        // The minimum is computed from the owner's b0, or from 0 when no owner is given, which is
        // what the expectation below recomputes.
        shadowHighlightOperationRecipe(c.owned ? owner.get() : nullptr).convert(step, c.width, c.height);
        const _config_params out = step.get_parameters();
        EXPECT_FALSE(out.has("name"));
        const float minimum = shadowHighlightOperation::GetMidtoneMin(c.owned ? owner->b0 : 0.f, white);
        EXPECT_EQ(out.get_float(std::string(c.name) + ".Binvariant"), std::exp2(std::max(c.midtoneEV, minimum)) * white);
        EXPECT_EQ(out.get_float(std::string(c.name) + ".radius"), c.pixels);
        EXPECT_EQ(out.get_float(std::string(c.name) + ".shadow"), 1.5f);
    }
    // Without an owner B0 reads 0, so the minimum is the lowest midtone.
    EXPECT_EQ(shadowHighlightOperationRecipe(nullptr).GetB0(), 0.f);
    // A step whose params have no name key makes convert throw.
    _operation_lib nameless("shadow-highlight");
    EXPECT_THROW(shadowHighlightOperationRecipe(owner.get()).convert(nameless, 10, 10), std::exception);
}

}  // namespace

#include "tone_dialogs_test.moc"
