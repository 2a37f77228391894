/*
 * Runs the Sharpness dialog over its operation: a power and a radius, each an edit above a slider.
 * A power position p maps to 3^((p − 30)/30), from 1/3 to 3, while the power edit accepts 0.20 to
 * 5. Radius positions index the operation's RADIUS_VALUES table. Slider moves write text into the
 * edits and edit texts move the sliders back, and readFields converts the edit texts.
 */
#include "ui/operations/detail/sharpness_dlg.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/slider_dblclk.h"
#include "ui/widgets/slider_position.h"

namespace {
using T = vov::ui::common_types::_operation_type;

// The power slider: 3^((position - 30) / 30), 1/3 to 3.
constexpr int kPowerPositions = 60;
// Position 30 is power 1, the value isDefault looks for.
constexpr int kPowerDefault = 30;
constexpr double kPowerBase = 3.0;
constexpr double kPowerStep = 0.1;
constexpr double kPowerPerStep = 3.0;
// With two decimals this accepts 0.20 and refuses 0.19.
constexpr double kPowerMinimum = 0.1999999999999998;
// The edit accepts up to 5, beyond the slider's top of 3.
constexpr double kPowerMaximum = 5.0;
constexpr int kRadiusDefault = 2;
constexpr int kPrecision = 2;
constexpr int kColumnStretch[] = {5, 10, 10, 5};

constexpr float kRadiusMinimum = sharpnessOperation::RADIUS_VALUES.front();
constexpr float kRadiusMaximum = sharpnessOperation::RADIUS_VALUES.back();
// Slider positions run from 0 to size − 1, one per table entry.
constexpr int kRadiusPositions = int(sharpnessOperation::RADIUS_VALUES.size()) - 1;
// The typed radius spans the table, judged in double precision: the float
// 0.1f lies above 0.1 and would refuse "0.1".
constexpr double kRadiusFieldMinimum = 0.1;
constexpr double kRadiusFieldMaximum = 5.0;
}  // namespace

sharpnessDlg::sharpnessDlg(QWidget* parent) : operationBaseDlg(parent, T::OT_SHARPNESS_DIALOG) {
    QGridLayout* grid = gridLayout();

    m_powerEdit = new editValidatorDouble(kPowerMinimum, kPowerMaximum, this, kPrecision);
    m_powerSlider = new sliderDblclk(Qt::Horizontal, this);
    m_powerSlider->setRange(0, kPowerPositions);
    grid->addWidget(new QLabel(tr("Power"), this), 0, 0);
    grid->addWidget(m_powerEdit, 0, 1);
    // One third with two significant digits shows as 0.33.
    grid->addWidget(new QLabel(QString::number(1.0 / kPowerBase, 'g', 2), this), 1, 0);
    grid->addWidget(m_powerSlider, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QString::number(kPowerBase), this), 1, 3);

    m_radiusEdit = new editValidatorDouble(kRadiusFieldMinimum, kRadiusFieldMaximum, this, kPrecision);
    m_radiusSlider = new sliderDblclk(Qt::Horizontal, this);
    m_radiusSlider->setRange(0, kRadiusPositions);
    grid->addWidget(new QLabel(tr("Radius"), this), 2, 0);
    grid->addWidget(m_radiusEdit, 2, 1);
    grid->addWidget(new QLabel(tr("px"), this), 2, 2);
    grid->addWidget(new QLabel(QString::number(kRadiusMinimum), this), 3, 0);
    grid->addWidget(m_radiusSlider, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QString::number(kRadiusMaximum), this), 3, 3);
    for (int column = 0; column < int(std::size(kColumnStretch)); ++column)
        grid->setColumnStretch(column, kColumnStretch[column]);

    for (sliderDblclk* slider : {m_powerSlider, m_radiusSlider})
        connect(slider, &sliderDblclk::sliderDblclkReleased, this, &operationBaseDlg::sliderDblclkReleased);
    m_powerSlider->connect(SLOT(changedGammaSlider(int)), SIGNAL(valueChanged(int)));
    m_radiusSlider->connect(SLOT(changedRadiusSlider(int)), SIGNAL(valueChanged(int)));
    connect(m_powerEdit, &QLineEdit::textChanged, this, &sharpnessDlg::editChangedGamma);
    connect(m_radiusEdit, &QLineEdit::textChanged, this, &sharpnessDlg::editChangedRadius);

    m_powerSlider->setDefSliderPosition(kPowerDefault);
    m_radiusSlider->setDefSliderPosition(kRadiusDefault);
    // Called directly so the edits hold the default texts at once.
    changedGammaSlider(kPowerDefault);
    changedRadiusSlider(kRadiusDefault);
    resize(sizeHint());
}

sharpnessDlg::~sharpnessDlg() = default;

void sharpnessDlg::changedGammaSlider(int position) {
    // Position 60 is 30 steps above the default: 3^(30·0.1/3) = 3, shown as "3.00". Position 30
    // gives "1.00".
    const float steps = static_cast<float>(position - kPowerDefault);
    const auto gamma = static_cast<float>(std::pow(kPowerBase, steps * kPowerStep / kPowerPerStep));
    m_powerEdit->setText(QStringLiteral("%1").arg(gamma, 0, 'f', kPrecision));
}

void sharpnessDlg::editChangedGamma(const QString& text) {
    // A text of 0 or below (or no number) has no logarithm: the slider's
    // start.
    const int position = sliderPosition(text.toDouble(), 0.0, [](double v) {
        // Inverse of changedGammaSlider: 3 gives ln3·3/(ln3·0.1) + 30 = 60, and 1 gives 30.
        return std::log(v) * kPowerPerStep / (std::log(kPowerBase) * kPowerStep) + kPowerDefault;
    }, *m_powerSlider);
    m_powerSlider->setSliderPositionTracking(position, true);
}

void sharpnessDlg::changedRadiusSlider(int position) {
    // Clamped so a position outside 0 .. size − 1 never indexes past the table.
    m_radius = RADIUS_VALUES[std::clamp(position, 0, kRadiusPositions)];
    m_radiusEdit->setDouble(m_radius, false);
}

void sharpnessDlg::editChangedRadius(const QString& text) {
    float v = text.toFloat();
    // Written as a negated test so a NaN also becomes the maximum. Unparsable text reads as 0 and
    // is raised to the minimum by the next line.
    if (!(v < kRadiusMaximum)) v = kRadiusMaximum;
    v = std::max(v, kRadiusMinimum);
    // The table entry equal to v, else the largest one below it.
    int position = 0;
    float previous = kRadiusMinimum;
    // Because previous starts at the first entry, v equal to that entry stops at i = 0. A v
    // strictly between the entries at i − 1 and i gives position i − 1: a value between the third
    // and fourth entries lands on the third.
    for (int i = 0; i <= kRadiusPositions; ++i) {
        if (previous <= v && v <= RADIUS_VALUES[i]) {
            position = RADIUS_VALUES[i] == v ? i : i - 1;
            break;
        }
        previous = RADIUS_VALUES[i];
    }
    m_radiusSlider->setSliderPositionTracking(position, true);
}

bool sharpnessDlg::checkRanges() { return m_powerEdit->valid() && m_radiusEdit->valid(); }

// Only the power decides: a power text reading 1.00 counts as default whatever the radius.
bool sharpnessDlg::isDefault() const { return std::fabs(m_powerEdit->text().toFloat() - 1.f) < FLT_EPSILON; }

void sharpnessDlg::readFields() {
    // Read from the texts, so a typed radius between table entries is kept as typed rather than
    // replaced by the slider's entry.
    m_power = m_powerEdit->text().toFloat();
    m_radius = m_radiusEdit->text().toFloat();
}

_operation_ui sharpnessDlg::_get_operations() {
    readFields();
    _convert_params();
    // Returns the _operation_ui part of the dialog after the fields are read and converted.
    return *this;
}

void sharpnessDlg::createPreset(_preset_item& item) {
    readFields();
    _convert_params();
    _create_preset(item);
}

void sharpnessDlg::applyPreset(const _preset_item& item) {
    _apply_preset(item);
    // The radius is written first, then the power, then one preview is requested.
    m_radiusEdit->setDouble(m_radius, false);
    m_powerEdit->setDouble(m_power, false);
    previewOperation();
}

void sharpnessDlg::defaultPreset() {
    // Slider positions are set first, then the slots write the matching texts into the edits, then
    // a preview is requested.
    m_radiusSlider->setSliderPositionTracking(kRadiusDefault, true);
    m_powerSlider->setSliderPositionTracking(kPowerDefault, true);
    changedGammaSlider(kPowerDefault);
    changedRadiusSlider(kRadiusDefault);
    previewOperation();
}
