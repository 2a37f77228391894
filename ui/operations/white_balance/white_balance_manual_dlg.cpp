/*
 * Runs the manual white balance for raw pictures. The source colour comes from the raw picture's
 * stored tone, from a pipette click on a developed preview, or from a blackbody temperature with a
 * tint; the target edit stays disabled. setup develops a copy of the screen-size raw picture with
 * a neutral tone into m_preview and starts the highlight recovery at 1.5 stops when highlights are
 * clipped. Edits and sliders mirror one another through their change signals, and temperature or
 * tint changes rebuild the source through updateSourceColor. OK marks the image to use its
 * original raw picture.
 */
#include "ui/operations/white_balance/white_balance_manual_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "core/document/bitmap_image_float_ex.h"
#include "core/document/historic_image.h"
#include "core/document/raw_development.h"
#include "helpers/image/illuminant.h"
#include "ui/widgets/color_samples_widget.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/presets/q_preset_menu.h"
#include "ui/widgets/slider_dblclk.h"
#include "ui/widgets/slider_position.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/zorraw.h"

namespace {

using e_type = vov::ui::common_types::_operation_type::e_operation_type;
namespace temperature = whiteBalanceTemperature;

// The highlight-recovery slider: 18 steps of 1/6 stop; a raw picture with
// clipped highlights starts at 1.5 stops.
constexpr int kRecoverySteps = 18;
// The float step turns slider positions into recovery values, and the double step turns values
// back into positions. Position 9 gives 9 × 1/6 = 1.5, matching kClippedRecovery.
constexpr float kRecoveryStep = 0.16666667f;
constexpr double kRecoveryStepExact = 0.16666666666666666;
constexpr int kClippedRecoveryPosition = 9;
constexpr double kClippedRecovery = 1.5;
constexpr int kRecoveryDecimals = 2;
// The tint slider: -150 .. 150 about its centre; BlackbodyIlluminant moves
// the white by tint / 10, so a tint of t moves it by t / 900.
constexpr int kTintCentre = whitebalance_operation_manual::kMaxTint;
// A tint of 90 passes 1 to BlackbodyIlluminant.
constexpr float kTintScale = 90.f;
constexpr const char* kToneE = "tone_e";
constexpr const char* kToneF = "tone_f";
constexpr const char* kUseOriginal = "use_original_raw_image";

}  // namespace

whiteBalanceManualDlg::whiteBalanceManualDlg(QWidget* parent)
    : operationBaseDlg(parent, e_type::OT_WHITE_BALANCE_MANUAL) {
    buildControls();
    connectControls();
    presetsButton()->setEnabled(true);
    resize(sizeHint());
}

whiteBalanceManualDlg::~whiteBalanceManualDlg() = default;

void whiteBalanceManualDlg::buildControls() {
    m_samples = new colorSamplesWidget(this, 0);
    m_samples->setToolType(toolDialogPipette3);

    m_recoveryEdit = new editValidatorDouble(0.0, kMaxRecovery, this, kRecoveryDecimals);
    m_recoveryEdit->setObjectName("recoveryEdit");
    m_recoverySlider = new sliderDblclk(Qt::Horizontal, this);
    m_recoverySlider->setObjectName("recoverySlider");
    m_recoverySlider->setRange(0, kRecoverySteps);
    m_tempBox = new QCheckBox(tr("Color Temperature"), this);
    m_tempBox->setObjectName("colorTemperature");
    m_tempEdit = new editValidatorInt(temperature::kMinimum, temperature::kMaximum, this);
    m_tempEdit->setObjectName("temperatureEdit");
    m_tempSlider = new sliderDblclk(Qt::Horizontal, this);
    m_tempSlider->setObjectName("temperatureSlider");
    m_tempSlider->setRange(0, temperature::kSliderMaximum);
    m_tintEdit = new editValidatorInt(-kMaxTint, kMaxTint, this);
    m_tintEdit->setObjectName("tintEdit");
    m_tintSlider = new sliderDblclk(Qt::Horizontal, this);
    m_tintSlider->setObjectName("tintSlider");
    m_tintSlider->setRange(0, 2 * kMaxTint);

    QGridLayout* grid = gridLayout();
    grid->addWidget(m_samples, 0, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(new QLabel(tr("Highlight Recovery"), this), 1, 0);
    grid->addWidget(m_recoveryEdit, 1, 1);
    grid->addWidget(m_recoverySlider, 2, 0, 1, 3);
    grid->addWidget(m_tempBox, 3, 0);
    grid->addWidget(m_tempEdit, 3, 1);
    grid->addWidget(new QLabel(tr("K"), this), 3, 2);
    grid->addWidget(m_tempSlider, 4, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Tint"), this), 5, 0);
    grid->addWidget(m_tintEdit, 5, 1);
    grid->addWidget(m_tintSlider, 6, 0, 1, 3);
}

void whiteBalanceManualDlg::connectControls() {
    connect(m_samples, &colorSamplesWidget::setCurrentPipetteTool, this, &operationBaseDlg::setCurrentPipetteTool);
    connect(m_samples, &colorSamplesWidget::editChangedSrcC, this, &whiteBalanceManualDlg::editChangedSrcC);
    connect(m_samples, &colorSamplesWidget::editChangedSrcH, this, &whiteBalanceManualDlg::editChangedSrcH);
    connect(m_tempEdit, &QLineEdit::textChanged, this, &whiteBalanceManualDlg::editChangedColorTemp);
    m_tempSlider->connect(SLOT(sliderColorTempValueChanged(int)), SIGNAL(valueChanged(int)));
    for (sliderDblclk* s : {m_tempSlider, m_tintSlider, m_recoverySlider})
        connect(s, &sliderDblclk::sliderDblclkReleased, this, &operationBaseDlg::sliderDblclkReleased);
    connect(m_tempBox, &QCheckBox::stateChanged, this, &whiteBalanceManualDlg::checkChangedColorTemp);
    connect(m_tintEdit, &QLineEdit::textChanged, this, &whiteBalanceManualDlg::editChangedTint);
    connect(m_recoveryEdit, &QLineEdit::textChanged, this, &whiteBalanceManualDlg::editChangedHighlightRecovery);
    connect(m_tintSlider, &QSlider::valueChanged, this, &whiteBalanceManualDlg::sliderTintValueChanged);
    connect(m_recoverySlider, &QSlider::valueChanged, this,
            &whiteBalanceManualDlg::sliderHighlightRecoveryValueChanged);
    setOkHandler([this] { clickedOkButton(); });
}

void whiteBalanceManualDlg::show() {
    operationBaseDlg::show();
    // Every show starts again from the defaults.
    defaultSettings();
}

void whiteBalanceManualDlg::enableTemperatureControls(bool enable) {
    m_tempEdit->setEnabled(enable);
    m_tempSlider->setEnabled(enable);
    m_tintSlider->setEnabled(enable);
    m_tintEdit->setEnabled(enable);
}

void whiteBalanceManualDlg::defaultSettings() {
    // The texts and default positions are set while the box is still being unchecked. As a result,
    // the temperature slider's changes return early and do not rewrite the source.
    m_tempEdit->setText(QString::number(temperature::kDefault));
    m_tempEdit->setEnabled(false);
    m_tempSlider->setEnabled(false);
    m_samples->checkPipetteButton(true);
    m_recoverySlider->setSliderPosition(0);
    m_tintSlider->setDefSliderPosition(kTintCentre);
    m_tintSlider->setEnabled(false);
    m_tintEdit->setText("0");
    m_tintEdit->setEnabled(false);
    m_recoveryEdit->setText("0");
    m_tempSlider->setDefSliderPosition(temperature::kDefaultPosition);
    m_tempBox->setChecked(false);
    // The preset menu's own add-item entry is removed each time the defaults are restored.
    presetMenu()->RemoveAddItemMenu();
}

void whiteBalanceManualDlg::setup() {
    _historic_image* state = getImage();
    if (!state) return;
    try {
        const vov::image::_bitmap_image_common<float>* raw = state->get_raw_image();
        // Only a non-HDR raw picture with clipped highlights starts at 1.5 stops. Anything else
        // keeps the recovery at 0 set by defaultSettings.
        if (raw && !raw->is_hdr() && vov::raw::has_overlights(*raw)) {
            m_recoverySlider->setSliderPosition(kClippedRecoveryPosition);
            m_recoveryEdit->setDouble(kClippedRecovery, true);
        }
    } catch (const std::exception&) {
        // No developed raw picture to judge: the recovery stays at 0.
    }
    // This block runs separately from the first, so a failure in the recovery check does not stop
    // the preview from being built.
    try {
        const auto* scaled = static_cast<const vov::image::_bitmap_image_common<float>*>(
            state->get_params().get_pointer(_historic_image::k_scaled_key, nullptr));
        // Without a screen-size picture there is no preview, and the pipette ignores clicks.
        if (!scaled) return;
        std::unique_ptr<vov::image::_generic_image> copy(_bitmap_image_float_ex::create_copy(*scaled));
        // A copy is developed with tone (0, 0), so that picks from the preview are not shifted by
        // the picture's stored tone.
        m_preview.reset(_raw_development::develop(std::move(copy), vov::color::_ef(0.f, 0.f), std::nullopt,
                                                  vov::g_task_controller_dummy));
        const vov::color::_bch tone = get_source_tone();
        ui_store_value(m_source, tone);
        m_samples->setSourceColorValue(tone);
        m_savedSource = m_source;
        // The target cannot be typed in this dialog.
        m_samples->enableTargetEdit(false);
        checkButtons();
        updateSource();
        preview();
    } catch (const std::exception&) {
        // Nothing to preview from: the dialog keeps its defaults.
    }
}

vov::color::_bch whiteBalanceManualDlg::get_source_tone() const {
    const _historic_image* state = getImage();
    float e = 0.f, f = 0.f;
    if (state) {
        const auto params = state->get_params();
        // A missing tone_e or tone_f reads as 0.
        e = params.get_float(kToneE, 0.f);
        f = params.get_float(kToneF, 0.f);
    }
    // The stored tone (e, f) at brightness 1 becomes the source colour.
    return vov::color::_bch(vov::color::_vav(1.f, e, f), whitebalance_operation::kNoB0);
}

void whiteBalanceManualDlg::updateSource() {
    const QPoint at = whiteBalanceGamut::position(m_source.color);
    // There is no gamut view here, so only the swatch follows the source, and only when the colour
    // lies inside the picture.
    if (whiteBalanceGamut::contains(at)) m_samples->setSourceColor(m_gamut.displayColor(at));
}

void whiteBalanceManualDlg::editChangedSrcC(const QString& text) {
    m_source.percent = text.toFloat();
    m_source.update_point();
    updateSource();
}

void whiteBalanceManualDlg::editChangedSrcH(const QString& text) {
    m_source.degrees = text.toFloat();
    m_source.update_point();
    updateSource();
}

void whiteBalanceManualDlg::clickedPipette(const QPoint& p) {
    // Without a preview picture (no screen-size raw picture) there is
    // nothing to pick from.
    if (!m_preview || p.x() < 0 || p.y() < 0 || p.x() >= m_preview->get_width() || p.y() >= m_preview->get_height())
        return;
    // The pixel is taken from the developed preview with the preview's B0 and re-expressed against
    // the gamut's B0.
    const vov::color::_Vav linear(m_preview->get_vav(p.x(), p.y()), m_preview->get_B0());
    const vov::color::_bch colour(vov::color::_vav(linear, m_gamut.B0()), whitebalance_operation::kNoB0);
    ui_store_value(m_source, colour);
    m_samples->setSourceColorValue(colour);
    m_savedSource = m_source;
    updateSource();
    preview();
}

void whiteBalanceManualDlg::updateSourceColor(float T, float tint) {
    // The tint is divided by 90 before it reaches BlackbodyIlluminant.
    const vov::color::_ef white = vov::BlackbodyIlluminant(T, tint / kTintScale);
    const vov::color::_bch colour(vov::color::_vav(1.f, white.values[0], white.values[1]), whitebalance_operation::kNoB0);
    // The blackbody gives only chroma and hue; the brightness comes from getB0.
    ui_store_value(m_source, vov::color::_bch(getB0(), colour.values[1], colour.values[2]));
    m_samples->setSourceColorValue(m_source.color);
    updateSource();
}

void whiteBalanceManualDlg::sliderColorTempValueChanged(int position) {
    if (!m_tempBox->isChecked()) return;
    m_tempEdit->setText(QString::number(temperature::kMinimum + temperature::kStep * position));
}

void whiteBalanceManualDlg::editChangedColorTemp(const QString& text) {
    // Empty text is ignored as well, so clearing the edit leaves the source as it was.
    if (!m_tempBox->isChecked() || text.isEmpty()) return;
    const int t = temperature::kelvin(text);
    if (!temperature::inRange(t)) return;
    // m_colorTemp is kept so that tint changes reuse the last valid temperature.
    m_colorTemp = t;
    updateSourceColor(text.toFloat(), static_cast<float>(m_tint));
    m_tempSlider->setSliderPosition((t - temperature::kMinimum) / temperature::kStep);
}

void whiteBalanceManualDlg::sliderTintValueChanged(int position) {
    // Positions 0 to 300 map to tints -150 to 150, so position 200 gives a tint of 50. The source
    // is rebuilt without checking the box, since this slider is enabled only while the box is
    // checked.
    m_tint = position - kTintCentre;
    m_tintEdit->setInt(m_tint);
    updateSourceColor(static_cast<float>(m_colorTemp), static_cast<float>(m_tint));
}

void whiteBalanceManualDlg::editChangedTint(const QString& text) {
    // Far beyond the slider, a typed tint settles at its end like any other.
    constexpr double kFar = 1e6;
    const double tint = text.toDouble();
    if (!std::isfinite(tint)) return;
    // The clamp keeps the cast to int defined. If the slider moves, sliderTintValueChanged then
    // replaces m_tint with the slider's own tint.
    m_tint = static_cast<int>(std::clamp(tint, -kFar, kFar));
    m_tintSlider->setSliderPosition(sliderPosition(tint + kTintCentre, *m_tintSlider));
}

void whiteBalanceManualDlg::sliderHighlightRecoveryValueChanged(int position) {
    // Position 5 gives 5 × 0.16666667, about 0.83.
    m_recovery = static_cast<float>(position) * kRecoveryStep;
    m_recoveryEdit->setDouble(m_recovery, false);
}

void whiteBalanceManualDlg::editChangedHighlightRecovery(const QString& text) {
    m_recovery = text.toFloat();
    // The nearest step: a shown value such as 0.83 (five steps) lies just
    // below its step and must not fall back to the one before.
    m_recoverySlider->setSliderPosition(sliderPosition(std::round(m_recovery / kRecoveryStepExact), *m_recoverySlider));
}

void whiteBalanceManualDlg::checkChangedColorTemp(int state) {
    if (state == Qt::Checked) {
        enableTemperatureControls(true);
        // As in the other white-balance dialog, checking the box saves the source and unchecking
        // it restores that source.
        m_savedSource = m_samples->getSourceColor();
        editChangedColorTemp(m_tempEdit->text());
    } else {
        m_samples->setSourceColorValue(m_savedSource.color);
        m_source = m_savedSource;
        updateSource();
        enableTemperatureControls(false);
    }
    if (!m_applyingPreset) preview();
}

void whiteBalanceManualDlg::preview() {
    if (checkRanges() && previewButton()->isChecked())
        previewOperation();
    else
        setPreviewStatus(PREVIEW_BUSY);
}

bool whiteBalanceManualDlg::checkRanges() {
    const float tint = m_tintEdit->text().toFloat();
    const float recovery = m_recoveryEdit->text().toFloat();
    const float t = m_tempEdit->text().toFloat();
    // Each edit is read as a number, and text that is not a number reads as 0.
    return m_samples->valid() && tint >= -kMaxTint && tint <= kMaxTint && recovery >= 0.f &&
           recovery <= kMaxRecovery && t >= temperature::kMinimum && t <= temperature::kMaximum;
}

void whiteBalanceManualDlg::showInfoMessage() {
    if (checkRanges())
        hideErrorMsg();
    else
        showErrorMsgIncorrectInput();
}

void whiteBalanceManualDlg::uncheckPipette() { m_samples->checkPipetteButton(false); }

void whiteBalanceManualDlg::clickedOkButton() {
    // The preview is dropped before the OK handling. The image is then flagged to use its original
    // raw picture.
    setPreviewStatus(PREVIEW_NONE);
    if (_historic_image* state = getImage()) {
        auto params = state->get_params();
        params.set_bool(kUseOriginal, true);
        state->set_params(params);
    }
    on_okButton_clicked();
}

_operation_ui whiteBalanceManualDlg::_get_operations() {
    _convert_params();
    return static_cast<const _operation_ui&>(*this);
}

void whiteBalanceManualDlg::createPreset(_preset_item& preset) {
    _convert_params();
    m_colorTempUsed = m_tempBox->isChecked();
    m_colorTemp = temperature::kelvin(m_tempEdit->text());
    _create_preset(preset);
}

void whiteBalanceManualDlg::applyPreset(const _preset_item& preset) {
    _apply_preset(preset);
    m_applyingPreset = true;
    // The chroma, hue and recovery are saved before the widgets are written, because the tint and
    // temperature handlers rebuild m_source through updateSourceColor.
    const float c = m_source.color.values[1];
    const float h = m_source.color.values[2];
    const float recovery = m_recovery;
    m_tempBox->setChecked(m_colorTempUsed);
    m_tempEdit->setText(QString("%1").arg(m_colorTemp));
    m_tintEdit->setText(QString("%1").arg(m_tint));
    m_recoveryEdit->setDouble(recovery, true);
    m_samples->setTargetColorValue(m_target.color);
    // The preset's chroma and hue return with the current B0, overriding whatever the widget
    // signals left in m_source.
    ui_store_value(m_source, vov::color::_bch(getB0(), c, h));
    m_source.update_point();
    m_samples->setSourceColorValue(m_source.color);
    updateSource();
    m_applyingPreset = false;
    preview();
}

void whiteBalanceManualDlg::defaultPreset() {
    m_applyingPreset = true;
    defaultSettings();
    const vov::color::_bch white(1.f, 0.f, 0.f);
    // The source swatch shows the picture's stored tone, while the saved source and the target
    // become white.
    m_samples->setSourceColorValue(get_source_tone());
    m_samples->setTargetColorValue(white);
    ui_store_value(m_savedSource, white);
    m_applyingPreset = false;
    // The flag kept defaultSettings' unchecking of the box from previewing, so this single preview
    // runs after the defaults are in place.
    preview();
}
