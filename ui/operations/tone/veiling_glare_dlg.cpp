/*
 * Runs the veiling-glare dialog. An amount field and a slider each write m_amount and move the
 * other. A base point is set by the pipette from the brightness sampled around a click and shown
 * as EV relative to the monitor's brightness. The label reads "N/A" when the stored EV is not
 * finite or when a pick fails. Both presets and the operation sent out go through _convert_params;
 * applying or resetting a preset pushes the operation fields back into the controls and previews.
 */
#include "ui/operations/tone/veiling_glare_dlg.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

#include "core/facade/doraravovoz.h"
#include "core/document/historic_image.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/widgets/slider_dblclk.h"
#include "vivirovar/internal_image.h"

namespace {
using T = vov::ui::common_types::_operation_type;

// This is the tool id sent with setCurrentPipetteTool when the button toggles.
constexpr auto kPipetteTool = toolDialogPipette2;
constexpr int kAmountDefault = 0;
const char* const kPipetteIcon = ":/cursor/res/pipette_midtone.png";
}  // namespace

veilingGlareDlg::veilingGlareDlg(QWidget* parent)
    : operationBaseDlg(parent, T::OT_VEILING_GLARE), veilingGlareOperation(T::OT_VEILING_GLARE) {
    QGridLayout* grid = gridLayout();

    m_pipette = new QToolButton(this);
    m_pipette->setCheckable(true);
    m_pipette->setIcon(QIcon(kPipetteIcon));
    m_pipette->setToolTip(tr("Set base point"));
    m_basePoint = new QLabel(this);
    // The label is fixed to the width of its widest expected text, so a new reading does not shift
    // the grid.
    m_basePoint->setFixedSize(m_basePoint->fontMetrics().size(Qt::TextSingleLine, QStringLiteral("-00.00 EV")));
    m_basePoint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(m_pipette, 0, 0);
    grid->addWidget(m_basePoint, 0, 1, 1, 2);

    m_amountEdit = new editValidatorInt(kAmountMinimum, kAmountMaximum, this);
    grid->addWidget(new QLabel(tr("Amount"), this), 1, 0);
    grid->addWidget(m_amountEdit, 1, 1);
    grid->addWidget(new QLabel(tr("%"), this), 1, 2);

    m_amountSlider = new sliderDblclk(Qt::Horizontal, this);
    m_amountSlider->setRange(kAmountMinimum, kAmountMaximum);
    grid->addWidget(new QLabel(QStringLiteral("%1").arg(kAmountMinimum), this), 2, 0);
    grid->addWidget(m_amountSlider, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("+%1").arg(kAmountMaximum), this), 2, 3);
    // The unit follows its field; the slider spans both.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    presetsButton()->setEnabled(true);

    connect(m_amountSlider, &sliderDblclk::sliderDblclkReleased, this, &operationBaseDlg::sliderDblclkReleased);
    // The slider feeds the int overload and the field's textChanged feeds the QString overload;
    // each writes m_amount and moves the partner control.
    m_amountSlider->connect(SLOT(setValueAmount(int)), SIGNAL(valueChanged(int)));
    connect(m_amountEdit, &QLineEdit::textChanged, this, qOverload<const QString&>(&veilingGlareDlg::setValueAmount));
    connect(m_pipette, &QToolButton::clicked, this, qOverload<>(&veilingGlareDlg::clickedPipette));

    m_amountSlider->setDefSliderPosition(kAmountDefault);
    // This is called directly so that the field shows the default at start-up.
    setValueAmount(kAmountDefault);
    // Shows the base EV the operation starts with, or "N/A" if it is not finite.
    showBasePoint();
    resize(sizeHint());
}

veilingGlareDlg::~veilingGlareDlg() = default;

void veilingGlareDlg::setValueAmount(int value) {
    m_amountEdit->setInt(value);
    m_amount = value;
}

void veilingGlareDlg::setValueAmount(const QString& text) {
    // Text that does not parse as a base-10 integer gives 0.
    const int value = text.toInt(nullptr, 10);
    m_amountSlider->setSliderPositionTracking(value, true);
    m_amount = value;
}

void veilingGlareDlg::clickedPipette() { emit setCurrentPipetteTool(kPipetteTool, m_pipette->isChecked()); }

void veilingGlareDlg::uncheckPipette() { m_pipette->setChecked(false); }

void veilingGlareDlg::clickedPipette(const QPoint& p) {
    _historic_image* state = getImage();
    if (!state || !state->get_internal_image()) return;
    _VavMinMax survey{};
    _doraravovoz* lib = _doraravovoz::instance();
    lib->get_bright_point(p.x(), p.y(), getRadius(), state->get_internal_image(), survey);
    const float brightness = survey.meanB;
    // Only a brightness above 0 has an EV; black (or a square outside the
    // image) leaves the base point, and so the operation, as it was.
    if (!(brightness > 0.f) || !std::isfinite(brightness)) {
        m_basePoint->setText(tr("N/A"));
        return;
    }
    // This is the EV against the monitor: a brightness half the monitor's gives -1.
    const float ev = static_cast<float>(std::log(brightness / lib->get_monitor_brightness()) / std::log(2.0));
    // A brightness above 0 can still give an infinite or NaN log, for example with a monitor
    // brightness of 0.
    if (!std::isfinite(ev)) {
        m_basePoint->setText(tr("N/A"));
        return;
    }
    // On this path, only a finite EV reaches the operation, and both base fields change together.
    m_base_ev = ev;
    m_base_brightness = brightness;
    showBasePoint();
    // The label is updated even when an error state blocks the preview.
    if (!hasError()) preview();
}

void veilingGlareDlg::showBasePoint() {
    // For example, -1.5 reads "-1.50 EV".
    m_basePoint->setText(std::isfinite(m_base_ev) ? tr("%1 EV").arg(m_base_ev, 0, 'f', 2) : tr("N/A"));
}

void veilingGlareDlg::preview() {
    previewIfChecked();
}

bool veilingGlareDlg::checkRanges() { return m_amountEdit->valid(); }

bool veilingGlareDlg::isDefault() const {
    // The dialog counts as default only when the field holds an amount of 0 and the base EV equals
    // the operation's default.
    return m_amountEdit->text().toInt(nullptr, 10) == 0 && m_base_ev == _default_ev();
}

_operation_ui veilingGlareDlg::_get_operations() {
    _convert_params();
    return *this;
}

void veilingGlareDlg::createPreset(_preset_item& item) {
    _convert_params();
    _create_preset(item);
}

void veilingGlareDlg::applyPreset(const _preset_item& item) {
    // _apply_preset fills the operation fields first; the controls then follow them.
    _apply_preset(item);
    m_amountSlider->setSliderPositionTracking(m_amount, true);
    setValueAmount(m_amount);
    showBasePoint();
    preview();
}

void veilingGlareDlg::defaultPreset() {
    m_amountSlider->setSliderPositionTracking(kAmountDefault, true);
    setValueAmount(kAmountDefault);
    // The controls are reset before _default(), and the label is refreshed after it so that it
    // shows the default base point.
    _default();
    showBasePoint();
    preview();
}
