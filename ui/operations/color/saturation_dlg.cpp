/*
 * Builds and drives the saturation dialog: six equalizer sliders with value labels, a master
 * saturation edit and slider, and a hue edit and slider, each edit wired to mirror its slider.
 * Positions and gains convert through the base-5 mapping of saturation_pos_to_float and
 * saturation_float_to_pos, and moving the master shifts all six equalizer positions by the same
 * number of steps. m_currentMaster and m_formattedSaturation stop the master edit and slider from
 * echoing each other, and m_appliedMaster keeps the shift relative. _get_operations reads the
 * gains and hue back from the controls before any conversion or preset.
 */
#include "ui/operations/color/saturation_dlg.h"

#include <cmath>

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>

#include "ui/operations/dialog_controls.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/widgets/slider_color.h"
#include "ui/widgets/slider_gradient.h"
#include "ui/widgets/slider_position.h"

namespace {
using dialogControls::endLabel;
using e_type = vov::ui::common_types::_operation_type::e_operation_type;

// Equalizer and master sliders run from 0 to kSliderRange, with kNeutral as the gain of 1.
constexpr int kSliderRange = 200;
constexpr int kNeutral = 100;
constexpr int kEqualizerHeight = 150;
// The master edit's accepted range, matching the gains at positions 0 and 200.
constexpr double kGainMinimum = 0.2;
constexpr double kGainMaximum = 5;
// A gain g sits at 100 + 5 ln g / (ln 5 x kScale): one step is 1/100 of
// a power of 5.
constexpr float kScale = 0.05f;
constexpr double kBase = 5;

// The hue of each gain, in radians: i x pi / 3.
constexpr float kHueAngles[saturationOperation::COLOR_COUNT] = {0.f,        1.0471976f, 2.0943952f,
                                                               3.1415927f, 4.1887903f, 5.2359877f};
// Indexed like kHueAngles and kValueSlots: entry i of each belongs to equalizer slider i, from red
// at 0 to magenta at 5.
const char* const kColourNames[saturationOperation::COLOR_COUNT] = {
    QT_TRANSLATE_NOOP("saturationDlg", "Red"),  QT_TRANSLATE_NOOP("saturationDlg", "Yellow"),
    QT_TRANSLATE_NOOP("saturationDlg", "Green"), QT_TRANSLATE_NOOP("saturationDlg", "Cyan"),
    QT_TRANSLATE_NOOP("saturationDlg", "Blue"),  QT_TRANSLATE_NOOP("saturationDlg", "Magenta")};
const char* const kValueSlots[saturationOperation::COLOR_COUNT] = {
    SLOT(setValueRed(int)),  SLOT(setValueYellow(int)), SLOT(setValueGreen(int)),
    SLOT(setValueCyan(int)), SLOT(setValueBlue(int)),   SLOT(setValueMagenta(int))};

// Two decimals, so a gain of 1.997 shows as "2.00".
QString gainText(float gain) { return QString("%1").arg(static_cast<double>(gain), 2, 'f', 2); }

// The hue edit's text as a whole number, 0 when it is none.
int hueOf(const QString& text) { return text.toInt(nullptr, 10); }

}  // namespace

saturationDlg::saturationDlg(QWidget* parent)
    : operationBaseDlg(parent, e_type::OT_SATURATION), saturationOperation() {
    buildControls();
    connectControls();
    m_masterSlider->setDefSliderPosition(kNeutral);
    m_hueSlider->setDefSliderPosition(0);
    m_saturationEdit->setDouble(1.0, true);
    // Goes through the edit's textChanged, connected just above, which sets m_hue and the hue
    // slider.
    setValueHue(0);
    for (sliderColor* s : m_equalizer) s->setDefSliderPosition(kNeutral);
    presetsButton()->setEnabled(true);
    resize(sizeHint());
}

saturationDlg::~saturationDlg() = default;

void saturationDlg::buildControls() {
    auto* block = new QGridLayout();
    for (int i = 0; i < COLOR_COUNT; ++i) {
        auto* s = new sliderColor(Qt::Vertical, this);
        s->setObjectName(QString("equalizer%1").arg(i));
        s->setRange(0, kSliderRange);
        s->setFixedHeight(kEqualizerHeight);
        s->setToolTip(tr(kColourNames[i]));
        m_equalizer[i] = s;
        auto* value = new QLabel(this);
        value->setObjectName(QString("equalizerValue%1").arg(i));
        value->setAlignment(Qt::AlignCenter);
        // Sized for "99.99", so a label keeps its width while the slider gains from 0.2 to 5
        // change its text.
        value->setFixedSize(value->fontMetrics().size(Qt::TextSingleLine, "99.99"));
        m_values[i] = value;
        block->addWidget(s, 0, i, Qt::AlignHCenter);
        block->addWidget(value, 1, i, Qt::AlignHCenter);
    }

    m_saturationEdit = dialogControls::edit("saturationEdit", kGainMinimum, kGainMaximum, this);
    m_masterSlider = dialogControls::slider("saturationSlider", kSliderRange, kNeutral, this);
    m_hueEdit = new editValidatorInt(kHueMinimum, kHueMaximum, this);
    m_hueEdit->setObjectName("hueEdit");
    m_hueEdit->setFixedWidth(60);
    m_hueSlider = dialogControls::slider("hueSlider", kHueMaximum, 0, this);
    // The helper takes only a maximum and a start value, so the negative end of the hue range is
    // set after it.
    m_hueSlider->setMinimum(kHueMinimum);

    QGridLayout* grid = gridLayout();
    grid->addLayout(block, 0, 0, 1, 4);
    grid->addWidget(endLabel(tr("Saturation"), this, Qt::AlignRight), 1, 0, 1, 2);
    grid->addWidget(m_saturationEdit, 1, 2);
    grid->addWidget(endLabel("0.2", this, Qt::AlignRight), 2, 0);
    grid->addWidget(m_masterSlider, 2, 1, 1, 2);
    grid->addWidget(endLabel("5", this, Qt::AlignLeft), 2, 3);
    grid->addWidget(endLabel(tr("Hue"), this, Qt::AlignRight), 3, 0, 1, 2);
    grid->addWidget(m_hueEdit, 3, 2);
    grid->addWidget(endLabel("°", this, Qt::AlignLeft), 3, 3);
    grid->addWidget(endLabel("-180", this, Qt::AlignRight), 4, 0);
    grid->addWidget(m_hueSlider, 4, 1, 1, 2);
    grid->addWidget(endLabel("180", this, Qt::AlignLeft), 4, 3);
}

void saturationDlg::connectControls() {
    for (int i = 0; i < COLOR_COUNT; ++i) {
        QObject::connect(m_equalizer[i], SIGNAL(valueChanged(int)), this, kValueSlots[i]);
        QObject::connect(m_equalizer[i], &sliderDblclk::sliderDblclkReleased, this,
                         &operationBaseDlg::sliderDblclkReleased);
    }
    for (sliderDblclk* s : {m_masterSlider, m_hueSlider})
        QObject::connect(s, &sliderDblclk::sliderDblclkReleased, this, &operationBaseDlg::sliderDblclkReleased);
    QObject::connect(m_masterSlider, &sliderDblclk::siderMouseDblclkReleased, this,
                     &saturationDlg::sliderSaturationDblclkReleased);
    m_masterSlider->connect(SLOT(setSliderSaturation(int)), SIGNAL(valueChanged(int)));
    QObject::connect(m_saturationEdit, &QLineEdit::textChanged, this, &saturationDlg::setValueSaturation);
    m_hueSlider->connect(SLOT(setValueHue(int)), SIGNAL(valueChanged(int)));
    QObject::connect(m_hueEdit, &QLineEdit::textChanged, this, qOverload<const QString&>(&saturationDlg::setValueHue));
    // The string-based connection is made only when the parent declares updateImages(), since Qt
    // rejects a connection to a missing signal at run time with a warning.
    if (parent() && parent()->metaObject()->indexOfSignal("updateImages()") >= 0)
        QObject::connect(parent(), SIGNAL(updateImages()), this, SLOT(updateImages()));
}

// Position to gain: t steps from neutral give 5^(t/100), since t x kScale / kBase = t / 100. For
// example, 150 gives 5^0.5 ≈ 2.236, and with reversed set 150 gives ≈ 0.447.
float saturationDlg::saturation_pos_to_float(int position, bool reversed) {
    const int t = reversed ? kNeutral - position : position - kNeutral;
    const float steps = static_cast<float>(t) * kScale;
    return static_cast<float>(std::pow(kBase, static_cast<double>(steps) / kBase));
}

int saturationDlg::saturation_float_to_pos(float gain) {
    // No logarithm at or below 0 (an empty edit reads 0) and none finite for
    // an infinite gain: those go to the slider's ends. Between 0 and 0.2 the
    // position falls below 0 on purpose, and the equalizer follows the full
    // shift; a finite float keeps it within a few thousand.
    if (!(gain > 0.f) || std::isinf(gain)) return sliderPosition(gain, 0, kSliderRange);
    // Computes 100 log5 g + 100, and the added 0.5 rounds it on truncation: gain 2 gives 43.07 +
    // 100.5 = 143.57, so 143, and gain 1 gives 100.
    return static_cast<int>(kBase * std::log(static_cast<double>(gain)) / (std::log(kBase) * 0.05) + kNeutral + 0.5);
}

void saturationDlg::set_slider_equalizer(enumColorEQ colour, int position) {
    // Each equalizer slider's valueChanged ends here, so m_gains and the label follow every
    // position change of a slider.
    m_gains[colour] = saturation_pos_to_float(position, false);
    m_values[colour]->setText(gainText(m_gains[colour]));
}

void saturationDlg::setSliderSaturation(int position) {
    // When setValueSaturation has already stored this position, the slider's valueChanged returns
    // here instead of rewriting the edit the user is typing in.
    if (position == m_currentMaster) return;
    m_currentMaster = position;
    // Kept so that setValueSaturation recognizes the textChanged this write fires and ignores it.
    m_formattedSaturation = QString::number(saturation_pos_to_float(position, false), 'f', 2);
    m_saturationEdit->setText(m_formattedSaturation);
    update_equalizer_sliders(position);
}

void saturationDlg::setValueSaturation(const QString& text) {
    if (text == m_formattedSaturation) return;
    const int position = saturation_float_to_pos(static_cast<float>(text.toDouble()));
    // Stored before the slider moves, so the valueChanged the slider fires returns early in
    // setSliderSaturation.
    m_currentMaster = position;
    m_masterSlider->setSliderPositionTracking(position, true);
    update_equalizer_sliders(position);
}

void saturationDlg::update_equalizer_sliders(int master) {
    // m_appliedMaster is the master position the equalizer already reflects, and only the
    // difference is applied, so the sliders keep their offsets from one another. Moving the master
    // from 100 to 143 moves each slider by +43, which multiplies each gain by 5^0.43 ≈ 2.
    if (master != m_appliedMaster) {
        const int shift = master - m_appliedMaster;
        for (sliderColor* s : m_equalizer)
            s->setSliderPositionTracking(sliderPosition(double(s->value()) + shift, *s), true);
    }
    m_appliedMaster = master;
}

void saturationDlg::setValueHue(int value) { m_hueEdit->setText(QString::number(value)); }

void saturationDlg::setValueHue(const QString& text) {
    m_hue = hueOf(text);
    m_hueSlider->setSliderPositionTracking(m_hue, true);
}

void saturationDlg::sliderSaturationDblclkReleased() {
    // Only the equalizer sliders move here; their valueChanged resets each gain and label to 1.
    for (sliderColor* s : m_equalizer) s->setSliderPositionTracking(kNeutral, true);
}

void saturationDlg::updateSliderGradientChroma() {
    for (int i = 0; i < COLOR_COUNT; ++i)
        setSliderGradient(*m_equalizer[i], sliderGradient::Chroma, kHueAngles[i], true);
}

void saturationDlg::updateImages() { updateSliderGradientChroma(); }

void saturationDlg::resizeEvent(QResizeEvent* event) {
    operationBaseDlg::resizeEvent(event);
    // Gradients are redrawn only when the size actually changes, not on every resize event.
    if (event->size() != event->oldSize()) updateSliderGradientChroma();
}

bool saturationDlg::isDefault() const {
    // The master is not checked: it is not a parameter and only shifts the equalizer, whose
    // positions are checked.
    for (const sliderColor* s : m_equalizer)
        if (s->value() != kNeutral) return false;
    return hueOf(m_hueEdit->text()) == 0;
}

bool saturationDlg::checkRanges() { return m_saturationEdit->valid() && m_hueEdit->valid(); }

void saturationDlg::defaultPreset() {
    // One step off, so the edit is rewritten and the equalizer shifted back
    // even when the master already stands at the neutral position.
    m_currentMaster = kNeutral - 1;
    setSliderSaturation(kNeutral);
    m_hueSlider->setSliderPositionTracking(0, true);
    m_masterSlider->setSliderPositionTracking(kNeutral, true);
    setValueHue(0);
    for (int i = 0; i < COLOR_COUNT; ++i) {
        // The gain and label are written directly in case the slider already stands at kNeutral
        // and reports no change when set to it.
        set_slider_equalizer(enumColorEQ(i), kNeutral);
        m_equalizer[i]->setSliderPositionTracking(kNeutral, true);
    }
    previewOperation();
}

void saturationDlg::createPreset(_preset_item& item) {
    // Refreshes m_hue and m_gains from the controls first, because _create_preset writes those
    // members, not the controls.
    _get_operations();
    _create_preset(item);
}

void saturationDlg::applyPreset(const _preset_item& item) {
    _apply_preset(item);
    const int hue = m_hue;
    for (int i = 0; i < COLOR_COUNT; ++i) {
        m_values[i]->setText(gainText(m_gains[i]));
        // The slider takes the rounded position, so the gain the operation reads later is
        // quantized: a stored 2.0 lands at 143, which _get_operations turns into 5^0.43 ≈ 1.997.
        m_equalizer[i]->setSliderPositionTracking(
            sliderPosition(saturation_float_to_pos(m_gains[i]), *m_equalizer[i]), true);
    }
    // Through textChanged this sets m_hue and moves the hue slider.
    m_hueEdit->setText(QString::number(hue));
    previewOperation();
}

_operation_ui saturationDlg::_get_operations() {
    // Gains come from slider positions, not from m_gains, so a stored or typed value reaches the
    // operation only as its slider position.
    m_hue = hueOf(m_hueEdit->text());
    for (int i = 0; i < COLOR_COUNT; ++i) m_gains[i] = saturation_pos_to_float(m_equalizer[i]->value(), false);
    _convert_params();
    // Returns a copy of the _operation_ui base part.
    return static_cast<const _operation_ui&>(*this);
}
