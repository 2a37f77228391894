/*
 * A dialog for brightness, contrast power and local contrast power, with a radius and an optional
 * halo reduction. It combines operationBaseDlg's preview flow with brightnessContrastOperation's
 * values. Each value has an edit field and a slider wired both ways: the int slot derives the
 * value from the slider position and writes the field without reporting, and the text slot parses
 * the field and moves the slider. While "Keep local contrast" is checked, every contrast change
 * sets the local contrast to its reciprocal; pressing the local slider or typing a local value
 * unchecks the box. Two pipettes turn a picked point into a brightness in EV, and presets move the
 * dialog's state to and from the operation's parameters.
 */
#include "ui/operations/tone/brightness_contrast_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "core/facade/doraravovoz.h"
#include "core/document/historic_image.h"
#include "ui/operations/dialog_controls.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/operations/tone/halo_slider.h"
#include "ui/widgets/owner_link.h"
#include "ui/operations/tone/power_slider_scale.h"
#include "ui/operations/tone/radius_percent_slider.h"
#include "ui/widgets/slider_dblclk.h"
#include "ui/widgets/slider_position.h"

namespace {
using dialogControls::edit;
using dialogControls::endLabel;
using dialogControls::pipette;
using dialogControls::slider;

using e_type = vov::ui::common_types::_operation_type::e_operation_type;

// The brightness slider: 60 steps of 1/6 EV about its centre.
constexpr double kEVStep = 0.16666666666666666;
// Slider positions 0..60 map to -5..+5 EV, matching the end labels. Position p gives (p - 30) / 6
// EV, so 42 gives +2 EV.
constexpr int kBrightnessRange = 60;
constexpr int kBrightnessCentre = kBrightnessRange / 2;
// The field accepts -20..20 EV, a wider span than the slider's ends.
constexpr double kBrightnessEditLimit = 20;
// Index into RADIUS_VALUES used both at construction and by defaultPreset.
constexpr int kRadiusDefaultPosition = 7;
// The 18 % grey pipette brings the picked grey to 18 % of the monitor white.
constexpr double kGrayPoint = 0.18;
// Below this the values count as unchanged.
constexpr double kUnchanged = 1.1920928955078125e-07;

// Two decimals: 1.5 becomes "1.50 EV".
QString evText(double ev) { return QString("%1 EV").arg(ev, 0, 'f', 2); }

}  // namespace

brightnessContrastDlg::brightnessContrastDlg(QWidget* parent)
    : operationBaseDlg(parent, e_type::OT_BRIGHTNESS_CONTRAST),
      brightnessContrastOperation(parent, e_type::OT_BRIGHTNESS_CONTRAST) {
    // Controls must exist before connectControls wires them, and the wiring must exist before the
    // setters below fill the fields from the centre positions.
    buildControls();
    connectControls();
    // With the box checked first, setValueContrastPower below also writes the reciprocal local
    // contrast. The local setter after it then puts the local slider's own centre value.
    m_keepBox->setChecked(true);
    setValueBrightness(kBrightnessCentre);
    setValueContrastPower(kPowerSliderRange / 2);
    setValueLocalContrastPower(kPowerSliderRange / 2);
    setValueRadius(kRadiusDefaultPosition);
    presetsButton()->setEnabled(true);
    updateSliderReduceHaloArtifactTooltip();
    resize(sizeHint());
}

brightnessContrastDlg::~brightnessContrastDlg() = default;

void brightnessContrastDlg::buildControls() {
    m_brightPipette = pipette("brightPipette", ":/cursor/res/pipette_midtone.png", tr("Set bright point"), this);
    m_evLabel = new QLabel(tr("0 EV"), this);
    m_evLabel->setObjectName("evLabel");
    m_evLabel->setAlignment(Qt::AlignCenter);
    // Sized for the widest expected text, so the row does not shift as the reading changes.
    m_evLabel->setFixedSize(m_evLabel->fontMetrics().size(0, "-00.00 EV"));
    m_grayPipette = pipette("grayPipette", ":/cursor/res/pipette_bright.png", tr("Set 18% gray point"), this);

    m_brightnessEdit = edit("brightnessEdit", -kBrightnessEditLimit, kBrightnessEditLimit, this);
    m_brightnessSlider = slider("brightnessSlider", kBrightnessRange, kBrightnessCentre, this);
    m_contrastEdit = edit("contrastEdit", kPowerEditMinimum, kPowerEditMaximum, this);
    m_contrastSlider = slider("contrastSlider", kPowerSliderRange, kPowerSliderRange / 2, this);
    m_keepBox = new QCheckBox(tr("Keep local contrast"), this);
    m_keepBox->setObjectName("keepLocalContrast");
    m_localEdit = edit("localContrastEdit", kPowerEditMinimum, kPowerEditMaximum, this);
    m_localSlider = slider("localContrastSlider", kPowerSliderRange, kPowerSliderRange / 2, this);
    m_radiusEdit = edit("radiusEdit", kRadiusPercentMinimum, kRadiusPercentMaximum, this);
    // The radius slider indexes RADIUS_VALUES, so its maximum is the last index.
    m_radiusSlider = slider("radiusSlider", int(RADIUS_VALUES.size()) - 1, kRadiusDefaultPosition, this);
    m_haloBox = new QCheckBox(tr("Reduce halo artifact"), this);
    m_haloBox->setObjectName("reduceHaloArtifact");
    m_haloSlider = makeHaloSlider(this);

    QGridLayout* grid = gridLayout();
    auto* pipettes = new QHBoxLayout();
    pipettes->addWidget(m_brightPipette);
    pipettes->addWidget(m_evLabel);
    pipettes->addStretch();
    pipettes->addWidget(m_grayPipette);
    pipettes->addWidget(new QLabel(tr("18%"), this));
    grid->addLayout(pipettes, 0, 0, 1, 4);

    const auto valueRow = [&](int row, const QString& text, editValidatorDouble* field, const QString& unit) {
        grid->addWidget(new QLabel(text, this), row, 0, 1, 2);
        grid->addWidget(field, row, 2);
        if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, this), row, 3);
    };
    const auto sliderRow = [&](int row, const QString& low, sliderDblclk* s, const QString& high) {
        grid->addWidget(endLabel(low, this, Qt::AlignRight), row, 0);
        grid->addWidget(s, row, 1, 1, 2);
        grid->addWidget(endLabel(high, this, Qt::AlignLeft), row, 3);
    };
    // 1/3 printed with two decimals, "0.33", is the low end label of both power sliders.
    const QString powerLow = QString::number(1.0 / 3.0, 'f', 2);
    valueRow(1, tr("Brightness"), m_brightnessEdit, tr("EV"));
    sliderRow(2, "-5", m_brightnessSlider, "5");
    valueRow(3, tr("Contrast power"), m_contrastEdit, QString());
    sliderRow(4, powerLow, m_contrastSlider, "3");
    grid->addWidget(m_keepBox, 5, 0, 1, 4);
    valueRow(6, tr("Local contrast power"), m_localEdit, QString());
    sliderRow(7, powerLow, m_localSlider, "3");
    valueRow(8, tr("Radius"), m_radiusEdit, "%");
    sliderRow(9, QString::number(RADIUS_VALUES.front()), m_radiusSlider, QString::number(RADIUS_VALUES.back()));
    grid->addWidget(m_haloBox, 10, 0, 1, 2);
    grid->addWidget(m_haloSlider, 10, 2, 1, 2);
}

void brightnessContrastDlg::connectControls() {
    m_brightnessSlider->connect(SLOT(setValueBrightness(int)), SIGNAL(valueChanged(int)));
    m_brightnessEdit->connect(SLOT(setValueBrightness(QString)), SIGNAL(textChanged(QString)));
    m_contrastSlider->connect(SLOT(setValueContrastPower(int)), SIGNAL(valueChanged(int)));
    m_contrastEdit->connect(SLOT(setValueContrastPower(QString)), SIGNAL(textChanged(QString)));
    m_localSlider->connect(SLOT(setValueLocalContrastPower(int)), SIGNAL(valueChanged(int)));
    m_localEdit->connect(SLOT(setValueLocalContrastPower(QString)), SIGNAL(textChanged(QString)));
    m_radiusSlider->connect(SLOT(setValueRadius(int)), SIGNAL(valueChanged(int)));
    m_radiusEdit->connect(SLOT(setValueRadius(QString)), SIGNAL(textChanged(QString)));

    // Every slider's double-click release goes to the base dialog's handler. The local slider's
    // release also unchecks the keep box, and so does pressing it.
    for (sliderDblclk* s : {m_brightnessSlider, m_contrastSlider, m_localSlider, m_radiusSlider})
        QObject::connect(s, &sliderDblclk::sliderDblclkReleased, this, &operationBaseDlg::sliderDblclkReleased);
    QObject::connect(m_localSlider, &sliderDblclk::sliderDblclkReleased, this,
                     qOverload<>(&brightnessContrastDlg::uncheckKeepLocalContrast));
    QObject::connect(m_localSlider, &QSlider::sliderPressed, this,
                     qOverload<>(&brightnessContrastDlg::uncheckKeepLocalContrast));

    // stateChanged follows every change of the box, including the ones made in code, while clicked
    // follows only a user click. So only a user click previews.
    QObject::connect(m_keepBox, &QCheckBox::stateChanged, this, &brightnessContrastDlg::setKeepLocalContrast);
    QObject::connect(m_keepBox, &QCheckBox::clicked, this, &brightnessContrastDlg::preview);
    QObject::connect(m_haloBox, &QCheckBox::clicked, this, &brightnessContrastDlg::preview);
    QObject::connect(m_haloSlider, &sliderDblclk::sliderDblclkReleased, this,
                     &brightnessContrastDlg::sliderReduceHaloArtifactPreview);
    QObject::connect(m_brightPipette, &QToolButton::clicked, this, &brightnessContrastDlg::clickBrightPipette);
    QObject::connect(m_grayPipette, &QToolButton::clicked, this, &brightnessContrastDlg::clickGrayPipette);
}

double brightnessContrastDlg::contrastPowerValue(int position) const { return powerAtPosition(position); }

double brightnessContrastDlg::localContrastPowerValue(int position) const { return powerAtPosition(position); }

// Position 33 gives (33 - 30) / 6 = 0.5 EV.
void brightnessContrastDlg::setValueBrightness(int position) {
    m_brightness = (position - kBrightnessCentre) * kEVStep;
    m_brightnessEdit->setDouble(m_brightness, false);
}

// The slider goes to m_brightness / kEVStep + 30 through sliderPosition, so "1.25" asks for
// position 37.5.
void brightnessContrastDlg::setValueBrightness(const QString& text) {
    m_brightness = text.toDouble();
    m_brightnessSlider->setSliderPositionTracking(
        sliderPosition(m_brightness / kEVStep + kBrightnessCentre, *m_brightnessSlider), true);
}

void brightnessContrastDlg::setValueContrastPower(int position) {
    m_contrast = contrastPowerValue(position);
    m_contrastEdit->setDouble(m_contrast, false);
    // With the box checked, the local contrast follows as 1/contrast: a contrast of 2 gives a
    // local value of "0.50".
    if (m_keep) applyKeptLocalContrast();
}

void brightnessContrastDlg::setValueContrastPower(const QString& text) {
    m_contrast = text.toDouble();
    m_contrastSlider->setSliderPositionTracking(powerSliderPosition(m_contrast, *m_contrastSlider), true);
    if (m_keep) applyKeptLocalContrast();
}

void brightnessContrastDlg::applyKeptLocalContrast() {
    // The reciprocal goes through the text setter with keep true, so the box stays checked. A
    // contrast of 0 gives an infinite value, which that setter handles.
    setValueLocalContrastPower(QString("%1").arg(1.0 / m_contrast, 0, 'f', 2), true);
}

void brightnessContrastDlg::setValueLocalContrastPower(int position) {
    m_local = localContrastPowerValue(position);
    m_localEdit->setDouble(m_local, false);
}

void brightnessContrastDlg::setValueLocalContrastPower(const QString& text, bool keep) {
    m_local = text.toDouble();
    m_localSlider->setSliderPositionTracking(powerSliderPosition(m_local, *m_localSlider), true);
    // A typed local value (keep false) unchecks the box; a kept value rewrites the field from
    // m_local.
    if (!keep)
        uncheckKeepLocalContrast();
    else if (!std::isinf(m_local))
        m_localEdit->setDouble(m_local, false);
    else {
        // No local value to show (a contrast of 0): the field is emptied
        // without reporting, or the empty text would uncheck the box.
        const ownerLinkCut quiet(*m_localEdit);
        m_localEdit->clear();
    }
    m_localSlider->repaint();
}

void brightnessContrastDlg::setValueRadius(int position) {
    // The position is clamped into RADIUS_VALUES' index range before the lookup.
    m_radius = RADIUS_VALUES[std::size_t(std::clamp(position, 0, int(RADIUS_VALUES.size()) - 1))];
    m_radiusEdit->setDouble(m_radius, false);
}

void brightnessContrastDlg::setValueRadius(const QString& text) {
    m_radius = text.toDouble();
    m_radiusSlider->setSliderPositionTracking(radiusSliderPosition(m_radius), true);
}

void brightnessContrastDlg::setKeepLocalContrast(int state) {
    // Any non-zero state counts as kept, Qt's partially checked state included.
    m_keep = state != 0;
    if (m_keep) applyKeptLocalContrast();
}

void brightnessContrastDlg::uncheckKeepLocalContrast() { m_keepBox->setChecked(false); }

// The clicked button keeps the state its click gave it, and the other pipette is unchecked. The
// view is told to switch the given tool on or off, and m_pipette holds the mode only while the
// button is on.
void brightnessContrastDlg::clickPipette(QToolButton* button, QToolButton* other, enumToolType tool,
                                         pipette_mode mode) {
    const bool on = button->isChecked();
    button->setChecked(on);
    emit setCurrentPipetteTool(tool, on);
    other->setChecked(false);
    m_pipette = on ? mode : PIPETTE_NONE;
}

void brightnessContrastDlg::clickBrightPipette() {
    clickPipette(m_brightPipette, m_grayPipette, toolDialogPipette3, PIPETTE_BRIGHT);
}

void brightnessContrastDlg::clickGrayPipette() {
    clickPipette(m_grayPipette, m_brightPipette, toolDialogPipette4, PIPETTE_GRAY);
}

void brightnessContrastDlg::uncheckPipette() {
    m_brightPipette->setChecked(false);
    m_grayPipette->setChecked(false);
}

void brightnessContrastDlg::clickedPipette(const QPoint& p) {
    // Only an active pipette reacts to a click on the image.
    if (m_pipette != PIPETTE_GRAY && m_pipette != PIPETTE_BRIGHT) return;
    const _historic_image* state = getImage();
    if (!state || !state->get_internal_image()) return;
    _VavMinMax survey{};
    _doraravovoz::instance()->get_bright_point(p.x(), p.y(), getRadius(), state->get_internal_image(), survey);
    // The grey pipette uses the mean B around the point within getRadius(), the bright pipette the
    // maximum. The preview runs only when setPipette accepted the reading.
    const float b = m_pipette == PIPETTE_GRAY ? survey.meanB : survey.maxB;
    if (setPipette(vov::color::_Vav(b, survey.meane, survey.meanf))) preview();
}

// The EV is log2(white * 0.18 / b) for the grey pipette and log2(white / b) for the bright one.
// With white 1 and a grey reading of 0.09 this gives log2(2) = 1 EV. A b of 0, or a ratio below 0,
// gives a non-finite value, shown as N/A with the brightness left alone.
bool brightnessContrastDlg::setPipette(const vov::color::_Vav& colour) {
    const float white = _doraravovoz::instance()->get_monitor_brightness();
    const float b = colour.values[0];
    const float ev = m_pipette == PIPETTE_GRAY
                         ? static_cast<float>(std::log(double(white) * kGrayPoint / b) / std::log(2.0))
                         : static_cast<float>(std::log(double(white / b)) / std::log(2.0));
    if (!std::isfinite(ev)) {
        m_evLabel->setText(tr("N/A"));
        return false;
    }
    // The text setter then updates m_brightness and moves the slider. The label keeps the reading,
    // which isDefault compares.
    m_brightnessEdit->setDouble(ev, false);
    setValueBrightness(QString("%1").arg(ev, 0, 'f', 2));
    m_evLabel->setText(evText(ev));
    return true;
}

void brightnessContrastDlg::preview() {
    previewIfChecked();
}

// The tooltip always follows the halo slider, but a preview runs only while halo reduction is
// checked.
void brightnessContrastDlg::sliderReduceHaloArtifactPreview() {
    updateSliderReduceHaloArtifactTooltip();
    if (m_haloBox->isChecked()) preview();
}

void brightnessContrastDlg::updateSliderReduceHaloArtifactTooltip() { updateHaloSliderTooltip(*m_haloSlider); }

// Contrast and local contrast must be 1, brightness 0 (each within kUnchanged), and the EV label
// must read "0 EV", so a pipette reading alone counts as a change. Radius and halo are not
// compared.
bool brightnessContrastDlg::isDefault() const {
    return std::fabs(m_contrast - 1) < kUnchanged && std::fabs(m_brightness) < kUnchanged &&
           std::fabs(m_local - 1) < kUnchanged && m_evLabel->text() == tr("0 EV");
}

// All four fields must hold valid values; the halo slider is not checked.
bool brightnessContrastDlg::checkRanges() {
    return m_brightnessEdit->valid() && m_contrastEdit->valid() && m_localEdit->valid() && m_radiusEdit->valid();
}

// The fields are set with reporting, so their text slots move the sliders. The local field's own
// slot unchecks the box, which is why the box is checked after it.
void brightnessContrastDlg::defaultPreset() {
    m_pipette = PIPETTE_NONE;
    m_evLabel->setText(tr("0 EV"));
    uncheckPipette();
    m_haloSlider->setSliderPositionTracking(kHaloFast, true);
    m_brightnessEdit->setDouble(0, true);
    m_contrastEdit->setDouble(1, true);
    m_localEdit->setDouble(1, true);
    m_radiusEdit->setDouble(RADIUS_VALUES[kRadiusDefaultPosition], true);
    m_keepBox->setChecked(true);
    m_haloBox->setChecked(false);
    previewOperation();
}

void brightnessContrastDlg::createPreset(_preset_item& preset) {
    _get_operations();
    _create_preset(preset);
}

void brightnessContrastDlg::applyPreset(const _preset_item& preset) {
    _apply_preset(preset);
    // The preset's own choice: setting the local field below unchecks the box.
    const bool keep = m_keep;
    const double local = m_local;
    m_brightnessEdit->setDouble(m_brightness, true);
    m_contrastEdit->setDouble(m_contrast, true);
    m_localEdit->setDouble(local, true);
    m_radiusEdit->setDouble(m_radius, true);
    // Restored after the local field, so the preset's choice wins over the unchecking that field
    // causes.
    m_keepBox->setChecked(keep);
    m_haloBox->setChecked(m_halo);
    m_haloSlider->setSliderPositionTracking(m_haloPosition, true);
    previewOperation();
}

// Copies the halo box and slider into the operation's members before _convert_params, so presets
// and results carry them; createPreset calls it for that reason. It returns a copy of the dialog's
// _operation_ui part.
_operation_ui brightnessContrastDlg::_get_operations() {
    m_halo = m_haloBox->isChecked();
    m_haloPosition = m_haloSlider->value();
    _convert_params();
    return static_cast<const _operation_ui&>(*this);
}
