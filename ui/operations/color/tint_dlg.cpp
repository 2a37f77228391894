/*
 * Runs the Tint dialog over the tint operation it inherits. Two edits and two colour sliders carry
 * a saturation and a hue into the operation's members, and a swatch shows the colour they give. A
 * slider writes its value into its edit. An edit's text-change handler stores the number, moves
 * the slider, redraws the swatch and redraws the other slider's strip. The swatch colour comes
 * from the operation's own conversion, so _convert_params runs before every swatch redraw. Showing
 * the dialog resets it to 12 % and 28 degrees and asks for a preview.
 */
#include "ui/operations/color/tint_dlg.h"

#include <numbers>

#include <QGridLayout>
#include <QLabel>

#include "core/facade/doraravovoz.h"
#include "core/display/image_converter.h"
#include "ui/widgets/color_rect.h"
#include "ui/operations/dialog_controls.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/widgets/slider_color.h"
#include "ui/widgets/slider_gradient.h"

namespace {
using dialogControls::endLabel;
using e_type = vov::ui::common_types::_operation_type::e_operation_type;

constexpr int kDefaultSaturation = 12;
constexpr int kDefaultHue = 28;
constexpr int kSwatchSide = 50;
const QColor kInitialSwatch(125, 125, 125);
constexpr int kColumnStretch[] = {5, 10, 10, 5};

// An edit's text as a whole number, 0 when it is none.
int numberOf(const QString& text) { return text.toInt(nullptr, 10); }

editValidatorInt* intEdit(const char* name, int maximum, QWidget* parent) {
    auto* edit = new editValidatorInt(0, maximum, parent);
    edit->setObjectName(name);
    edit->setFixedWidth(60);
    return edit;
}

sliderColor* colourSlider(const char* name, int maximum, QWidget* parent) {
    auto* slider = new sliderColor(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(0, maximum);
    slider->setMinimumWidth(180);
    return slider;
}

}  // namespace

// connectControls runs before the default texts are set, and QLineEdit::setText emits textChanged.
// So setting the texts goes through editChangedSaturation and editChangedHue, which fill
// m_saturation, m_hue, the sliders, the swatch and both strips.
tintDlg::tintDlg(QWidget* parent) : operationBaseDlg(parent, e_type::OT_TINT), tintOperation() {
    buildControls();
    connectControls();
    m_saturationEdit->setText(QString::number(kDefaultSaturation));
    m_hueEdit->setText(QString::number(kDefaultHue));
    presetsButton()->setEnabled(true);
    resize(sizeHint());
}

tintDlg::~tintDlg() = default;

void tintDlg::buildControls() {
    m_saturationEdit = intEdit("saturationEdit", kSaturationMaximum, this);
    m_saturationSlider = colourSlider("saturationSlider", kSaturationMaximum, this);
    m_hueEdit = intEdit("hueEdit", kHueMaximum, this);
    m_hueSlider = colourSlider("hueSlider", kHueMaximum, this);
    m_swatch = new _color_rect(this);
    m_swatch->setObjectName("targetSwatch");
    m_swatch->setFixedSize(kSwatchSide, kSwatchSide);
    m_swatch->setFillColor(kInitialSwatch);

    QGridLayout* grid = gridLayout();
    // Each row puts a label in column 0, the control across columns 1 and 2, and a label in column
    // 3.
    const auto row = [&](int r, QWidget* left, QWidget* middle, QWidget* right) {
        grid->addWidget(left, r, 0);
        grid->addWidget(middle, r, 1, 1, 2);
        grid->addWidget(right, r, 3);
    };
    row(0, endLabel(tr("Saturation"), this, Qt::AlignRight), m_saturationEdit, endLabel("%", this, Qt::AlignLeft));
    row(1, endLabel("0", this, Qt::AlignRight), m_saturationSlider, endLabel("100", this, Qt::AlignLeft));
    row(2, endLabel(tr("Hue"), this, Qt::AlignRight), m_hueEdit, endLabel("°", this, Qt::AlignLeft));
    row(3, endLabel("0", this, Qt::AlignRight), m_hueSlider, endLabel("360", this, Qt::AlignLeft));
    grid->addWidget(m_swatch, 4, 1, 1, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(tr("Target Color"), this), 5, 1, 1, 2, Qt::AlignHCenter);
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, kColumnStretch[c]);
}

void tintDlg::connectControls() {
    for (sliderColor* s : {m_saturationSlider, m_hueSlider})
        QObject::connect(s, &sliderDblclk::sliderDblclkReleased, this, &operationBaseDlg::sliderDblclkReleased);
    m_saturationSlider->connect(SLOT(changedSaturationSlider(int)), SIGNAL(valueChanged(int)));
    m_hueSlider->connect(SLOT(changedHueSlider(int)), SIGNAL(valueChanged(int)));
    QObject::connect(m_saturationEdit, &QLineEdit::textChanged, this, &tintDlg::editChangedSaturation);
    QObject::connect(m_hueEdit, &QLineEdit::textChanged, this, &tintDlg::editChangedHue);
    // The string-based connection is made only when the parent declares updateImages(), so a
    // parent without that signal gets no connection.
    if (parent() && parent()->metaObject()->indexOfSignal("updateImages()") >= 0)
        QObject::connect(parent(), SIGNAL(updateImages()), this, SLOT(updateImages()));
}

void tintDlg::changedSaturationSlider(int value) {
    m_saturation = value;
    m_saturationEdit->setInt(value);
}

void tintDlg::changedHueSlider(int value) {
    m_hue = value;
    m_hueEdit->setInt(value);
}

// Text that is not a number reads as 0. After the value is stored and the slider moved, the swatch
// is recomputed and the hue strip redrawn, since that strip is drawn at the chosen saturation.
void tintDlg::editChangedSaturation(const QString& text) {
    m_saturation = numberOf(text);
    m_saturationSlider->setSliderPositionTracking(m_saturation, true);
    updateTargetColor();
    updateHueSlider();
}

// Mirror of the saturation handler: a hue change redraws the saturation strip, which is drawn at
// the chosen hue.
void tintDlg::editChangedHue(const QString& text) {
    m_hue = numberOf(text);
    m_hueSlider->setSliderPositionTracking(m_hue, true);
    updateTargetColor();
    updateSaturationSlider();
}

// _get_operations runs _convert_params, which refreshes m_e and m_f from the current saturation
// and hue. The image converter turns that pair into the swatch colour, and repaint draws it at
// once.
void tintDlg::updateTargetColor() {
    _get_operations();
    m_swatch->setFillColor(_doraravovoz::instance()->getImageConverter()->get_color(m_e, m_f));
    m_swatch->repaint();
}

void tintDlg::updateSaturationSlider() {
    // Degrees to radians: 28 gives about 0.489.
    setSliderGradient(*m_saturationSlider, sliderGradient::Chroma,
                      static_cast<float>(m_hue * std::numbers::pi / 180), false);
}

void tintDlg::updateHueSlider() {
    // Percent to a fraction: 12 gives 0.12.
    setSliderGradient(*m_hueSlider, sliderGradient::Hue, static_cast<float>(m_saturation / 100.0), false);
}

void tintDlg::updateImages() {
    updateHueSlider();
    updateTargetColor();
    updateSaturationSlider();
}

void tintDlg::show() {
    operationBaseDlg::show();
    // defaultPreset previews, so each show both resets the values and asks for a preview.
    defaultPreset();
}

bool tintDlg::checkRanges() { return m_saturationEdit->valid() && m_hueEdit->valid(); }

void tintDlg::defaultPreset() {
    m_saturationSlider->setSliderPositionTracking(kDefaultSaturation, true);
    m_hueSlider->setDefSliderPosition(kDefaultHue);
    m_saturationEdit->setText(QString::number(kDefaultSaturation));
    m_hueEdit->setText(QString::number(kDefaultHue));
    updateImages();
    previewOperation();
}

// _convert_params refreshes the recipe, m_e, m_f and the step before the saturation and hue are
// written to the item.
void tintDlg::createPreset(_preset_item& item) {
    _convert_params();
    _create_preset(item);
}

// The preset's saturation is held in a local before the hue call runs, so the value passed on is
// the one the preset gave. After both edits are set, the strips and swatch are redrawn and one
// preview is requested.
void tintDlg::applyPreset(const _preset_item& item) {
    _apply_preset(item);
    const int saturation = m_saturation;
    changedHueSlider(m_hue);
    changedSaturationSlider(saturation);
    updateImages();
    previewOperation();
}

// Returns only the _operation_ui part of the dialog, with its params just converted.
_operation_ui tintDlg::_get_operations() {
    _convert_params();
    return static_cast<const _operation_ui&>(*this);
}
