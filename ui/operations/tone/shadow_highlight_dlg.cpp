/*
 * Runs the Shadow/Highlight dialog, a grid of value fields paired with sliders. The int setter
 * overload writes the operation field and fills the paired field, and the text overload writes it
 * and moves the slider. The midtone slider spans -10 to 0 EV in sixths. A midtone that
 * CheckMidtone refuses is replaced by midtoneMinimum(), which comes from GetB0() and m_white, and
 * the slider then snaps back with a tooltip. The pipette sets the midtone from the brightness
 * sampled around a click. Presets go through _get_operations, which copies the halo controls into
 * the operation before _convert_params runs.
 */
#include "ui/operations/tone/shadow_highlight_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "core/facade/doraravovoz.h"
#include "core/document/historic_image.h"
#include "ui/operations/dialog_controls.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/operations/tone/halo_slider.h"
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

// The midtone slider: 60 steps of 1/6 EV up to the monitor's white.
constexpr double kMidtoneStep = 0.16666666666666666;
// With steps of 1/6 EV, position 0 is -10 EV and position 60 is 0 EV, matching the midtone
// slider's end labels.
constexpr int kMidtoneRange = 60;
constexpr float kDefaultMidtone = -2.f;
// This is the position of kDefaultMidtone: (48 - 60) / 6 = -2 EV.
constexpr int kDefaultMidtonePosition = 48;
// This is an index into RADIUS_VALUES, so the default radius is 2.5 %.
constexpr int kRadiusDefaultPosition = 7;

}  // namespace

shadowHighlightDlg::shadowHighlightDlg(QWidget* parent)
    : operationBaseDlg(parent, e_type::OT_SHADOW_HIGHLIGHT),
      shadowHighlightOperation(parent, e_type::OT_SHADOW_HIGHLIGHT) {
    buildControls();
    connectControls();
    // The default midtone may lie below what a bright image allows; it is
    // then refused and the midtone stays at this minimum.
    m_midtone = midtoneMinimum();
    // Position 60 is a power of 1; calling the slots directly fills the fields and the operation
    // values at start-up.
    setValueHighlightPower(kPowerSliderRange / 2);
    setDefaultMidtone();
    setValueShadowPower(kPowerSliderRange / 2);
    setValueRadius(kRadiusDefaultPosition);
    updateSliderReduceHaloArtifactTooltip();
    presetsButton()->setEnabled(true);
    resize(sizeHint());
}

shadowHighlightDlg::~shadowHighlightDlg() = default;

float shadowHighlightDlg::midtoneMinimum() const { return GetMidtoneMin(GetB0(), m_white); }

void shadowHighlightDlg::buildControls() {
    m_pipette = pipette("midtonePipette", ":/cursor/res/pipette_midtone.png", tr("Set midtone point"), this);
    // The field's lower limit is the minimum at construction; checkMidtone resets it when a slider
    // position falls below.
    m_midtoneEdit = edit("midtoneEdit", midtoneMinimum(), 0, this);
    m_midtoneSlider = slider("midtoneSlider", kMidtoneRange, kDefaultMidtonePosition, this);
    m_highlightEdit = edit("highlightEdit", kPowerEditMinimum, kPowerEditMaximum, this);
    m_highlightSlider = slider("highlightSlider", kPowerSliderRange, kPowerSliderRange / 2, this);
    m_shadowEdit = edit("shadowEdit", kPowerEditMinimum, kPowerEditMaximum, this);
    m_shadowSlider = slider("shadowSlider", kPowerSliderRange, kPowerSliderRange / 2, this);
    m_radiusEdit = edit("radiusEdit", kRadiusPercentMinimum, kRadiusPercentMaximum, this);
    m_radiusSlider = slider("radiusSlider", int(RADIUS_VALUES.size()) - 1, kRadiusDefaultPosition, this);
    m_haloBox = new QCheckBox(tr("Reduce halo artifact"), this);
    m_haloBox->setObjectName("reduceHaloArtifact");
    m_haloSlider = makeHaloSlider(this);

    QGridLayout* grid = gridLayout();
    // The label spans columns 0 and 1, the field goes in column 2, and the unit goes in column 3
    // only when one is given.
    const auto valueRow = [&](int row, const QString& text, QWidget* field, const QString& unit) {
        grid->addWidget(new QLabel(text, this), row, 0, 1, 2);
        grid->addWidget(field, row, 2);
        if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, this), row, 3);
    };
    // The low end label goes in column 0, the slider spans columns 1 and 2, and the high end label
    // goes in column 3.
    const auto sliderRow = [&](int row, const QString& low, sliderDblclk* s, const QString& high) {
        grid->addWidget(endLabel(low, this, Qt::AlignRight), row, 0);
        grid->addWidget(s, row, 1, 1, 2);
        grid->addWidget(endLabel(high, this, Qt::AlignLeft), row, 3);
    };
    // The end labels 0.33 and 3.0 match powerAtPosition(0) = 1/3 and powerAtPosition(120) = 3.
    const QString powerLow = QString("%1").arg(0.33, 0, 'f', 2);
    const QString powerHigh = QString("%1").arg(3.0, 0, 'f', 1);
    valueRow(0, tr("Midtone point"), m_midtoneEdit, tr("EV"));
    // The pipette shares row 0 with the label, right-aligned in column 1 inside the label's span.
    grid->addWidget(m_pipette, 0, 1, Qt::AlignRight);
    sliderRow(1, QString("%1").arg(-10.0, 0, 'f', 1), m_midtoneSlider, QString("%1").arg(0.0, 0, 'f', 1));
    valueRow(2, tr("Highlight power"), m_highlightEdit, QString());
    sliderRow(3, powerLow, m_highlightSlider, powerHigh);
    valueRow(4, tr("Shadow power"), m_shadowEdit, QString());
    sliderRow(5, powerLow, m_shadowSlider, powerHigh);
    valueRow(6, tr("Radius"), m_radiusEdit, "%");
    sliderRow(7, QString::number(RADIUS_VALUES.front(), 'g'), m_radiusSlider,
              QString::number(RADIUS_VALUES.back(), 'g'));
    grid->addWidget(m_haloBox, 8, 0, 1, 2);
    grid->addWidget(m_haloSlider, 8, 2, 1, 2);
}

void shadowHighlightDlg::connectControls() {
    // Double-click releases on the four value sliders go to the base dialog; the halo slider's
    // release goes to its own preview slot instead.
    for (sliderDblclk* s : {m_midtoneSlider, m_highlightSlider, m_shadowSlider, m_radiusSlider})
        QObject::connect(s, &sliderDblclk::sliderDblclkReleased, this, &operationBaseDlg::sliderDblclkReleased);
    // Each slider's valueChanged feeds the int overload of a setter and each field's textChanged
    // feeds its QString overload, so a pair stays in step whichever side moves.
    m_midtoneSlider->connect(SLOT(setValueMidtonePoint(int)), SIGNAL(valueChanged(int)));
    m_highlightSlider->connect(SLOT(setValueHighlightPower(int)), SIGNAL(valueChanged(int)));
    m_shadowSlider->connect(SLOT(setValueShadowPower(int)), SIGNAL(valueChanged(int)));
    m_radiusSlider->connect(SLOT(setValueRadius(int)), SIGNAL(valueChanged(int)));
    m_midtoneEdit->connect(SLOT(setValueMidtonePoint(QString)), SIGNAL(textChanged(QString)));
    m_highlightEdit->connect(SLOT(setValueHighlightPower(QString)), SIGNAL(textChanged(QString)));
    m_shadowEdit->connect(SLOT(setValueShadowPower(QString)), SIGNAL(textChanged(QString)));
    m_radiusEdit->connect(SLOT(setValueRadius(QString)), SIGNAL(textChanged(QString)));
    // Toggling halo reduction previews at once; changing its level previews only while the box is
    // checked.
    QObject::connect(m_haloBox, &QCheckBox::clicked, this, &shadowHighlightDlg::preview);
    QObject::connect(m_pipette, &QToolButton::clicked, this, &shadowHighlightDlg::clickedMidtonePipette);
    QObject::connect(m_haloSlider, &sliderDblclk::sliderDblclkReleased, this,
                     &shadowHighlightDlg::sliderReduceHaloArtifactPreview);
}

int shadowHighlightDlg::midtoneToSlider(float midtone) {
    // Only the magnitude counts, so +1 and -1 both map to position 54; for example, -2 gives 2 /
    // -(1/6) + 60 = 48.
    const double magnitude = static_cast<double>(std::fabs(midtone));
    return sliderPosition(magnitude / -kMidtoneStep + kMidtoneRange, 0, kMidtoneRange);
}

float shadowHighlightDlg::sliderToMidtone(int position) {
    // This is the inverse of midtoneToSlider: 48 gives -2 EV and 0 gives -10 EV.
    return static_cast<float>((position - kMidtoneRange) * kMidtoneStep);
}

double shadowHighlightDlg::shadowPowerValue(int position) { return powerAtPosition(position); }

double shadowHighlightDlg::highlightPowerValue(int position) { return powerAtPosition(position); }

void shadowHighlightDlg::setValueMidtonePoint(int position) {
    const float m = sliderToMidtone(position);
    // A refused value leaves m_midtone untouched and shows the minimum in the field instead.
    if (CheckMidtone(m)) {
        m_midtone = m;
        m_midtoneEdit->setDouble(m, false);
    } else {
        m_midtoneEdit->setDouble(midtoneMinimum(), false);
    }
    checkMidtone(position);
}

void shadowHighlightDlg::checkMidtone(int position) {
    if (CheckMidtone(sliderToMidtone(position))) return;
    const float minimum = midtoneMinimum();
    m_midtoneSlider->setSliderPositionTracking(midtoneToSlider(minimum), true);
    // The warning appears at the field's top-left corner, in the global coordinates that QToolTip
    // expects.
    QToolTip::showText(m_midtoneEdit->mapToGlobal(QPoint(0, 0)),
                       tr("Midtone point is too low for this image\nMidtone point must be greater than %1")
                           .arg(minimum, 0, 'f', 2),
                       m_midtoneEdit);
    m_midtoneEdit->setRange(minimum, 0);
}

void shadowHighlightDlg::setValueMidtonePoint(const QString& text) {
    // The value is stored without CheckMidtone; text that does not parse gives 0, which maps to
    // position 60.
    m_midtone = text.toDouble();
    m_midtoneSlider->setSliderPositionTracking(midtoneToSlider(static_cast<float>(m_midtone)), true);
}

void shadowHighlightDlg::setDefaultMidtone() {
    // The default of -2 EV is raised to the minimum when the image allows no less; for example, a
    // minimum of -1.5 gives 60 - 9 = 51.
    const int position = midtoneToSlider(std::max(midtoneMinimum(), kDefaultMidtone));
    // Calling the slot directly sets the field and m_midtone without relying on the slider
    // emitting a change.
    setValueMidtonePoint(position);
    m_midtoneSlider->setSliderPositionTracking(position, true);
}

void shadowHighlightDlg::setValueHighlightPower(int position) {
    // For example, position 90 gives 3^0.5 ≈ 1.73.
    m_highlight = highlightPowerValue(position);
    m_highlightEdit->setDouble(m_highlight, false);
}

void shadowHighlightDlg::setValueHighlightPower(const QString& text) {
    m_highlight = text.toDouble();
    // Unparsable text gives 0, which powerSliderPosition sends to the slider's minimum.
    m_highlightSlider->setSliderPositionTracking(powerSliderPosition(m_highlight, *m_highlightSlider), true);
}

void shadowHighlightDlg::setValueShadowPower(int position) {
    m_shadow = shadowPowerValue(position);
    m_shadowEdit->setDouble(m_shadow, false);
}

void shadowHighlightDlg::setValueShadowPower(const QString& text) {
    m_shadow = text.toDouble();
    m_shadowSlider->setSliderPositionTracking(powerSliderPosition(m_shadow, *m_shadowSlider), true);
}

void shadowHighlightDlg::setValueRadius(int position) {
    // Out-of-range positions take the first or last table entry; position 7 gives 2.5.
    m_radius = RADIUS_VALUES[std::size_t(std::clamp(position, 0, int(RADIUS_VALUES.size()) - 1))];
    m_radiusEdit->setDouble(m_radius, false);
}

void shadowHighlightDlg::setValueRadius(const QString& text) {
    m_radius = text.toDouble();
    // For example, 2.2 moves the slider to index 6 (2.0).
    m_radiusSlider->setSliderPositionTracking(radiusSliderPosition(m_radius), true);
}

void shadowHighlightDlg::clickedMidtonePipette() {
    emit setCurrentPipetteTool(toolDialogPipette5, m_pipette->isChecked());
}

void shadowHighlightDlg::uncheckPipette() { m_pipette->setChecked(false); }

void shadowHighlightDlg::clickedPipette(const QPoint& p) {
    const _historic_image* state = getImage();
    if (!state || !state->get_internal_image()) return;
    _VavMinMax survey{};
    _doraravovoz::instance()->get_bright_point(p.x(), p.y(), getRadius(), state->get_internal_image(), survey);
    // This is the EV below the monitor's white: a mean of a quarter of m_white gives -2, and a
    // black pick gives -infinity, which the next steps turn into the minimum.
    float ev = static_cast<float>(std::log(double(survey.meanB / m_white)) / std::log(2.0));
    // A pick brighter than white is held at 0 EV, the top of the slider.
    ev = std::min(0.f, ev);
    // fmax: a pick that gives no brightness (NaN) takes the minimum.
    const float m = std::fmax(midtoneMinimum(), ev);
    m_midtoneEdit->setDouble(m, true);
    preview();
}

void shadowHighlightDlg::preview() {
    previewIfChecked();
}

void shadowHighlightDlg::sliderReduceHaloArtifactPreview() {
    // The tooltip names the new level even while halo reduction is off; the level only changes the
    // result when the box is checked.
    updateSliderReduceHaloArtifactTooltip();
    if (m_haloBox->isChecked()) preview();
}

void shadowHighlightDlg::updateSliderReduceHaloArtifactTooltip() { updateHaloSliderTooltip(*m_haloSlider); }

bool shadowHighlightDlg::checkRanges() {
    return m_midtoneEdit->valid() && m_highlightEdit->valid() && m_shadowEdit->valid() && m_radiusEdit->valid();
}

void shadowHighlightDlg::defaultPreset() {
    // The sliders move first and the setters then run directly, as in the constructor, so fields
    // and operation values are set whatever the sliders emit.
    m_highlightSlider->setSliderPositionTracking(kPowerSliderRange / 2, true);
    m_midtoneSlider->setSliderPositionTracking(kDefaultMidtonePosition, true);
    m_shadowSlider->setSliderPositionTracking(kPowerSliderRange / 2, true);
    m_radiusSlider->setSliderPositionTracking(kRadiusDefaultPosition, true);
    m_haloSlider->setSliderPositionTracking(kHaloFast, true);
    setValueHighlightPower(kPowerSliderRange / 2);
    // This applies the image's minimum when -2 EV is too low, overriding the plain position 48 set
    // above.
    setDefaultMidtone();
    setValueShadowPower(kPowerSliderRange / 2);
    setValueRadius(kRadiusDefaultPosition);
    // Halo reduction goes back to off at the fast level before the preview.
    m_halo = false;
    m_haloBox->setChecked(false);
    previewOperation();
}

void shadowHighlightDlg::createPreset(_preset_item& preset) {
    // Refreshes the halo fields and the converted parameters so that the preset stores the
    // dialog's current state.
    _get_operations();
    _create_preset(preset);
}

void shadowHighlightDlg::applyPreset(const _preset_item& preset) {
    _apply_preset(preset);
    // _apply_preset has already filled the operation fields; the controls are pushed from them
    // afterwards.
    m_midtoneSlider->setSliderPositionTracking(midtoneToSlider(static_cast<float>(m_midtone)), true);
    m_midtoneEdit->setText(_from_float(static_cast<float>(m_midtone)));
    m_shadowEdit->setDouble(m_shadow, true);
    m_highlightEdit->setDouble(m_highlight, true);
    m_radiusEdit->setDouble(m_radius, true);
    m_haloBox->setChecked(m_halo);
    m_haloSlider->setSliderPositionTracking(m_haloLevel, true);
    previewOperation();
}

_operation_ui shadowHighlightDlg::_get_operations() {
    // The halo controls are copied into the operation before _convert_params runs.
    m_halo = m_haloBox->isChecked();
    m_haloLevel = m_haloSlider->value();
    _convert_params();
    // Returns by value a copy of the dialog's _operation_ui part.
    return static_cast<const _operation_ui&>(*this);
}
