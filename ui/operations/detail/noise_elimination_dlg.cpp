/*
 * Runs the Noise Elimination dialog over the operation and the form it inherits. Four slider and
 * edit pairs set two radii and two thresholds, and two check boxes switch the brightness part and
 * the colour part on. Sliders and edits drive each other through the position and value functions
 * at the top. readSettings takes the final values from the edit texts before each conversion. Each
 * showing resets to colour noise on, with radius 3 and thresholds 1 and 32. Presets are applied
 * with the check boxes' signals blocked, so only one preview is asked for.
 */
#include "ui/operations/detail/noise_elimination_dlg.h"

#include <cmath>

#include "ui/dialogs/form_in_grid.h"
#include "ui/widgets/slider_position.h"

namespace {
// Ranges of the thresholds' edits (the radii's are the operation's); the
// sliders' ranges are the form's.
constexpr double kBrightnessThresholdMin = 0.5, kBrightnessThresholdMax = 32.0;
// Both threshold ranges span a factor of 64, which is twelve steps of sqrt(2) above the minimum.
constexpr double kColorThresholdMin = 2.0, kColorThresholdMax = 128.0;
constexpr int kPrecision = 2;
// Default slider positions: radius 3, brightness threshold 1, colour
// threshold 32.
constexpr int kRadiusDefault = 4;
constexpr int kBrightnessThresholdDefault = 2;
constexpr int kColorThresholdDefault = 8;

// Each position adds half a pixel: position 4 gives 3.
float radiusOf(int p) { return float(1.0 + 0.5 * p); }
// Every two positions double the threshold: position 2 gives 1.0 and position 12 gives 32.
float brightnessThresholdOf(int p) { return float(kBrightnessThresholdMin * std::pow(std::sqrt(2.0), p)); }
// The same curve starting from 2: position 8 gives 32 and position 12 gives 128.
float colorThresholdOf(int p) { return float(kColorThresholdMin * std::pow(std::sqrt(2.0), p)); }

double log2Of(double v) { return std::log(v) / std::log(2.0); }

// Inverse of radiusOf: 3 gives position 4, and 2.3 gives 2.6 before it is truncated.
int radiusPosition(float v, const QAbstractSlider& slider) { return sliderPosition(2.0 * (double(v) - 1.0), slider); }
int brightnessThresholdPosition(float v, const QAbstractSlider& slider) {
    // Inverse of brightnessThresholdOf, rounded to the nearest position. For example, 1.0 gives
    // floor(2·(0+1)+0.5) = 2, and 1.3 gives floor(2·1.379+0.5) = floor(3.26) = 3.
    return sliderPosition(double(v), 0.0, [](double x) { return std::floor(2.0 * (log2Of(x) + 1.0) + 0.5); }, slider);
}
int colorThresholdPosition(float v, const QAbstractSlider& slider) {
    // For example, 32 gives floor(2·(5−1)+0.5) = 8, which is the default position again.
    return sliderPosition(double(v), 0.0, [](double x) { return std::floor(2.0 * (log2Of(x) - 1.0) + 0.5); }, slider);
}

// QString::toFloat gives 0 for text that is not a number.
float valueOf(const QString& text) { return text.toFloat(); }

// The minimum and maximum labels from the edit's range.
void labelRange(QLabel* minimum, QLabel* maximum, const editValidatorDouble& edit) {
    minimum->setText(QString::number(edit.minimum(), 'f', 1));
    maximum->setText(QString::number(edit.maximum(), 'f', 1));
}
}  // namespace

noiseEliminationDlg::noiseEliminationDlg(QWidget* parent)
    : operationBaseDlg(parent, vov::ui::common_types::_operation_type::OT_NOISE_ELIMINATION) {
    // The form is built inside the dialog's grid before any of its widgets are used below.
    setUpFormInGrid([this] { setupUi(this); }, gridLayoutForm, *gridLayout());
    setWindowTitle(get_name());

    editRadiusBrightness->setPrecision(kPrecision);
    editRadiusColor->setPrecision(kPrecision);
    editThresholdBrightness->setPrecision(kPrecision);
    editThresholdColor->setPrecision(kPrecision);
    editRadiusBrightness->setRange(kRadiusMinimum, kRadiusMaximum);
    editRadiusColor->setRange(kRadiusMinimum, kRadiusMaximum);
    editThresholdBrightness->setRange(kBrightnessThresholdMin, kBrightnessThresholdMax);
    editThresholdColor->setRange(kColorThresholdMin, kColorThresholdMax);
    // The labels are set after the ranges, so they show the ranges just set, with one decimal.
    labelRange(labelRadiusBrMin, labelRadiusBrMax, *editRadiusBrightness);
    labelRange(labelRadiusColorMin, labelRadiusColorMax, *editRadiusColor);
    labelRange(labelThresholdBrMin, labelThresholdBrMax, *editThresholdBrightness);
    labelRange(labelThresholdColorMin, labelThresholdColorMax, *editThresholdColor);

    for (sliderDblclk* slider :
         {sliderRadiusBrightness, sliderThresholdBrightness, sliderRadiusColor, sliderThresholdColor})
        connect(slider, &sliderDblclk::sliderDblclkReleased, this, &operationBaseDlg::sliderDblclkReleased);
    // The link is kept in m_updateImagesLink so Cancel can break this one connection. It is made
    // only if the parent declares the signal.
    if (parent && parent->metaObject()->indexOfSignal("updateImages()") >= 0)
        m_updateImagesLink = connect(parent, SIGNAL(updateImages()), this, SLOT(updateImages()));
    setOkHandler([this] { clickedOkButton(); });
    setCancelHandler([this] { clickedCancelButton(); });
    connect(previewButton(), &QCheckBox::clicked, this, &operationBaseDlg::on_previewButton_clicked);
    connect(checkBrightnessNoise, &QCheckBox::stateChanged, this,
            &noiseEliminationDlg::on_checkBrightnessNoise_stateChanged);
    connect(checkColorNoise, &QCheckBox::stateChanged, this, &noiseEliminationDlg::on_checkColorNoise_stateChanged);

    // The edits are wired to textChanged, which, unlike textEdited, also fires when code sets the
    // text.
    sliderRadiusBrightness->connect(SLOT(on_sliderRadiusBrightness_valueChanged(int)), SIGNAL(valueChanged(int)));
    sliderRadiusColor->connect(SLOT(on_sliderRadiusColor_valueChanged(int)), SIGNAL(valueChanged(int)));
    sliderThresholdBrightness->connect(SLOT(on_sliderThresholdBrightness_valueChanged(int)),
                                       SIGNAL(valueChanged(int)));
    sliderThresholdColor->connect(SLOT(on_sliderThresholdColor_valueChanged(int)), SIGNAL(valueChanged(int)));
    editRadiusBrightness->connect(SLOT(on_editRadiusBrightness_textEdited(QString)), SIGNAL(textChanged(QString)));
    editRadiusColor->connect(SLOT(on_editRadiusColor_textEdited(QString)), SIGNAL(textChanged(QString)));
    editThresholdBrightness->connect(SLOT(on_editThresholdBrightness_textEdited(QString)),
                                     SIGNAL(textChanged(QString)));
    editThresholdColor->connect(SLOT(on_editThresholdColor_textEdited(QString)), SIGNAL(textChanged(QString)));

    sliderRadiusBrightness->setDefSliderPosition(kRadiusDefault);
    sliderRadiusColor->setDefSliderPosition(kRadiusDefault);
    sliderThresholdBrightness->setDefSliderPosition(kBrightnessThresholdDefault);
    sliderThresholdColor->setDefSliderPosition(kColorThresholdDefault);
    // The slots are called directly so the members and edits take the default values at once.
    on_sliderRadiusBrightness_valueChanged(kRadiusDefault);
    on_sliderRadiusColor_valueChanged(kRadiusDefault);
    on_sliderThresholdBrightness_valueChanged(kBrightnessThresholdDefault);
    on_sliderThresholdColor_valueChanged(kColorThresholdDefault);
    // Both parts start off; showEvent later switches colour noise on through defaultSettings.
    enableBrightnessControls(false);
    enableColorControls(false);
    resize(sizeHint());
}

noiseEliminationDlg::~noiseEliminationDlg() = default;

// Turns the position into a radius and shows it in the edit. The colour-radius slot and the two
// threshold slots do the same with their own curves.
void noiseEliminationDlg::on_sliderRadiusBrightness_valueChanged(int position) {
    m_radius_brightness = radiusOf(position);
    editRadiusBrightness->setDouble(m_radius_brightness, false);
}

void noiseEliminationDlg::on_sliderRadiusColor_valueChanged(int position) {
    m_radius_color = radiusOf(position);
    editRadiusColor->setDouble(m_radius_color, false);
}

void noiseEliminationDlg::on_sliderThresholdBrightness_valueChanged(int position) {
    m_threshold_brightness = brightnessThresholdOf(position);
    editThresholdBrightness->setDouble(m_threshold_brightness, false);
}

void noiseEliminationDlg::on_sliderThresholdColor_valueChanged(int position) {
    m_threshold_color = colorThresholdOf(position);
    editThresholdColor->setDouble(m_threshold_color, false);
}

// The typed value is stored as it reads, even out of range, and unparsable text is stored as 0.
// Only the slider position is derived from it; checkRanges catches an invalid field later.
void noiseEliminationDlg::on_editRadiusBrightness_textEdited(const QString& text) {
    m_radius_brightness = valueOf(text);
    sliderRadiusBrightness->setSliderPositionTracking(radiusPosition(m_radius_brightness, *sliderRadiusBrightness),
                                                      true);
}

void noiseEliminationDlg::on_editRadiusColor_textEdited(const QString& text) {
    m_radius_color = valueOf(text);
    sliderRadiusColor->setSliderPositionTracking(radiusPosition(m_radius_color, *sliderRadiusColor), true);
}

void noiseEliminationDlg::on_editThresholdBrightness_textEdited(const QString& text) {
    m_threshold_brightness = valueOf(text);
    sliderThresholdBrightness->setSliderPositionTracking(
        brightnessThresholdPosition(m_threshold_brightness, *sliderThresholdBrightness), true);
}

void noiseEliminationDlg::on_editThresholdColor_textEdited(const QString& text) {
    m_threshold_color = valueOf(text);
    sliderThresholdColor->setSliderPositionTracking(colorThresholdPosition(m_threshold_color, *sliderThresholdColor),
                                                    true);
}

// Enables the controls, then runs checkButtons, then runs the base's slider-release handler, so
// switching a part on or off acts like letting go of a slider.
void noiseEliminationDlg::on_checkBrightnessNoise_stateChanged(int state) {
    enableBrightnessControls(state == Qt::Checked);
    checkButtons();
    sliderDblclkReleased();
}

void noiseEliminationDlg::on_checkColorNoise_stateChanged(int state) {
    enableColorControls(state == Qt::Checked);
    checkButtons();
    sliderDblclkReleased();
}

void noiseEliminationDlg::enableBrightnessControls(bool on) {
    // The list type is spelled out because the four pointers are of different widget types.
    for (QWidget* w : std::initializer_list<QWidget*>{editRadiusBrightness, sliderRadiusBrightness,
                                                      editThresholdBrightness, sliderThresholdBrightness})
        w->setEnabled(on);
}

void noiseEliminationDlg::enableColorControls(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{editRadiusColor, sliderRadiusColor, editThresholdColor,
                                                      sliderThresholdColor})
        w->setEnabled(on);
}

void noiseEliminationDlg::operationPreview() {
    previewIfChecked();
}

// A display change calls for a new preview.
void noiseEliminationDlg::updateImages() { previewOperation(); }

void noiseEliminationDlg::clickedOkButton() {
    setPreviewStatus(PREVIEW_NONE);
    on_okButton_clicked();
}

void noiseEliminationDlg::clickedCancelButton() {
    // Cancel restores the display, which must not start another preview.
    disconnect(m_updateImagesLink);
    on_cancelButton_clicked();
}

// Brightness is switched off and the colour controls are enabled by hand, because setChecked emits
// stateChanged only when the state actually changes.
void noiseEliminationDlg::defaultSettings() {
    checkBrightnessNoise->setChecked(false);
    enableBrightnessControls(false);
    enableColorControls(true);
    const struct {
        sliderDblclk* slider;
        int position;
    } kDefaults[] = {{sliderRadiusBrightness, kRadiusDefault},
                     {sliderRadiusColor, kRadiusDefault},
                     {sliderThresholdBrightness, kBrightnessThresholdDefault},
                     {sliderThresholdColor, kColorThresholdDefault}};
    // Slider positions are set first, then the slots write the matching values into the members
    // and edits.
    for (const auto& d : kDefaults) d.slider->setSliderPositionTracking(d.position, true);
    on_sliderRadiusBrightness_valueChanged(kRadiusDefault);
    on_sliderRadiusColor_valueChanged(kRadiusDefault);
    on_sliderThresholdBrightness_valueChanged(kBrightnessThresholdDefault);
    on_sliderThresholdColor_valueChanged(kColorThresholdDefault);
    // Checked last, so if this changes the box, its handler runs with every value already in
    // place. If the box was already checked, no signal comes and nothing previews from here.
    checkColorNoise->setChecked(true);
}

void noiseEliminationDlg::showEvent(QShowEvent* event) {
    operationBaseDlg::showEvent(event);
    // The base's show event runs first, then every showing resets the settings.
    defaultSettings();
}

bool noiseEliminationDlg::isDefault() const {
    // Only the check boxes count: with both off, the values in the fields make no difference here.
    return !checkBrightnessNoise->isChecked() && !checkColorNoise->isChecked();
}

bool noiseEliminationDlg::checkRanges() {
    return editRadiusBrightness->valid() && editRadiusColor->valid() && editThresholdBrightness->valid() &&
           editThresholdColor->valid();
}

// Values come from the edit texts, not the members, so what the fields show is what gets
// converted.
void noiseEliminationDlg::readSettings() {
    m_brightness_on = checkBrightnessNoise->isChecked();
    m_color_on = checkColorNoise->isChecked();
    m_radius_brightness = valueOf(editRadiusBrightness->text());
    m_radius_color = valueOf(editRadiusColor->text());
    m_threshold_brightness = valueOf(editThresholdBrightness->text());
    m_threshold_color = valueOf(editThresholdColor->text());
    _convert_params();
}

_operation_ui noiseEliminationDlg::_get_operations() {
    readSettings();
    // Slices the dialog to its _operation_ui part after readSettings has converted the fields.
    return static_cast<const _operation_ui&>(*this);
}

void noiseEliminationDlg::createPreset(_preset_item& item) {
    readSettings();
    _create_preset(item);
}

void noiseEliminationDlg::applyPreset(const _preset_item& item) {
    // _apply_preset fills the members; everything below copies them into the controls.
    _apply_preset(item);
    setPreviewStatus(PREVIEW_SOURCE);
    // Quietly: the one preview comes at the end.
    {
        const QSignalBlocker brightness(checkBrightnessNoise);
        const QSignalBlocker color(checkColorNoise);
        checkBrightnessNoise->setChecked(m_brightness_on);
        checkColorNoise->setChecked(m_color_on);
    }
    // The blocked signals kept the check-box handlers from running, so the controls are enabled
    // here by hand.
    enableBrightnessControls(m_brightness_on);
    enableColorControls(m_color_on);
    editRadiusBrightness->setDouble(m_radius_brightness, true);
    editRadiusColor->setDouble(m_radius_color, true);
    editThresholdBrightness->setDouble(m_threshold_brightness, true);
    editThresholdColor->setDouble(m_threshold_color, true);
    // The one preview for the whole preset.
    previewOperation();
}

void noiseEliminationDlg::defaultPreset() {
    // With both parts off the dialog counts as default, and nothing is reset or previewed.
    if (isDefault()) return;
    setPreviewStatus(PREVIEW_SOURCE);
    defaultSettings();
    previewOperation();
}
