/*
 * Runs the White Balance dialog, which turns a source colour into a target colour. The source
 * comes from a pipette click in the image, from typed chroma and hue, or from a blackbody
 * temperature. The target is typed, or placed by dragging the mark on the gamut disc. Each change
 * stores the colour, recolours its swatch from the gamut picture, moves its mark, and then
 * previews. m_outside stops checkRanges while the target mark sits outside the human gamut.
 * m_savedSource holds the source to restore when the temperature box is unchecked.
 * m_applyingPreset keeps the box's handler from previewing halfway through a preset.
 */
#include "ui/operations/white_balance/white_balance_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <exception>

#include "core/document/historic_image.h"
#include "helpers/image/illuminant.h"
#include "ui/widgets/color_samples_widget.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/widgets/gamut_widget.h"
#include "ui/widgets/slider_dblclk.h"

namespace {

using e_type = vov::ui::common_types::_operation_type::e_operation_type;
namespace temperature = whiteBalanceTemperature;

constexpr int kZoomButtonSide = 25;
constexpr int kViewMinimum = 270;
constexpr float kZoomStep = 0.5f;
constexpr float kZoomMinimum = 0.5f;
constexpr float kZoomMaximum = 3.f;

// The centre of the 801-pixel picture, (400, 400), is where chroma 0 lies, since position gives
// 800 * (0 + 1) / 2 on both axes.
const QPoint kWhite(whiteBalanceGamut::kSize / 2, whiteBalanceGamut::kSize / 2);

}  // namespace

whitebalanceDlg::whitebalanceDlg(QWidget* parent) : operationBaseDlg(parent, e_type::OT_WHITE_BALANCE) {
    // The controls must exist before connectControls wires them, so the build comes first.
    buildControls();
    connectControls();
    presetsButton()->setEnabled(true);
    resize(sizeHint());
}

whitebalanceDlg::~whitebalanceDlg() = default;

void whitebalanceDlg::buildControls() {
    m_samples = new colorSamplesWidget(this, 0);
    m_samples->setToolType(toolDialogPipette3);
    m_samples->enableTargetEdit(true);

    m_zoomIn = new QPushButton("+", this);
    m_zoomIn->setObjectName("zoomIn");
    m_zoomOut = new QPushButton("-", this);
    m_zoomOut->setObjectName("zoomOut");
    for (QPushButton* b : {m_zoomIn, m_zoomOut}) b->setFixedSize(kZoomButtonSide, kZoomButtonSide);
    m_zoomLabel = new QLabel("100%", this);
    m_zoomLabel->setObjectName("zoomLabel");
    m_zoomLabel->setAlignment(Qt::AlignCenter);

    m_view = new _gamut_widget(this);
    m_view->setObjectName("Gamut");
    m_view->setMinMaxZoom(kZoomMinimum, kZoomMaximum);
    m_view->setZoomStep(kZoomStep);
    // The view starts with the picture rendered when m_gamut was constructed; createGamut replaces
    // it later.
    m_view->setPixmap(m_gamut.pixmap());
    m_view->getScrollArea()->setMinimumSize(kViewMinimum, kViewMinimum);

    m_tempBox = new QCheckBox(tr("Color Temperature"), this);
    m_tempBox->setObjectName("colorTemperature");
    m_tempEdit = new editValidatorInt(temperature::kMinimum, temperature::kMaximum, this);
    m_tempEdit->setObjectName("temperatureEdit");
    m_tempSlider = new sliderDblclk(Qt::Horizontal, this);
    m_tempSlider->setObjectName("temperatureSlider");
    // Slider positions run from 0 to kSliderMaximum and mean kMinimum + kStep * position kelvin,
    // as sliderColorTempValueChanged computes.
    m_tempSlider->setRange(0, temperature::kSliderMaximum);
    m_tempSlider->setDefSliderPosition(temperature::kDefaultPosition);
    m_modeCombo = new QComboBox(this);
    m_modeCombo->setObjectName("modeCombo");
    // comboModeActivated stores the chosen index as m_mode as it stands, so the order of these
    // items is the order of the modes.
    m_modeCombo->addItem(tr("Standard"));
    m_modeCombo->addItem(tr("Brenmoor"));

    QGridLayout* grid = gridLayout();
    grid->addWidget(m_samples, 0, 0, 1, 3, Qt::AlignHCenter);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(m_zoomIn);
    zoomRow->addWidget(m_zoomLabel, 1);
    zoomRow->addWidget(m_zoomOut);
    grid->addLayout(zoomRow, 1, 0, 1, 3);
    grid->addWidget(m_view->getScrollArea(), 2, 0, 1, 3);
    grid->addWidget(m_tempBox, 3, 0);
    grid->addWidget(m_tempEdit, 3, 1);
    grid->addWidget(new QLabel(tr("K"), this), 3, 2);
    grid->addWidget(m_tempSlider, 4, 0, 1, 3);
    grid->addWidget(new QLabel(tr("WB Mode:"), this), 5, 0);
    grid->addWidget(m_modeCombo, 5, 1, 1, 2);
}

void whitebalanceDlg::connectControls() {
    connect(m_view, &_gamut_widget::markerChanging, this, &whitebalanceDlg::markerGamutChanging);
    connect(m_view, &_gamut_widget::markerChanged, this, &whitebalanceDlg::markerGamutChanged);
    connect(m_view, &_gamut_widget::zoomFactorChanged, this, &whitebalanceDlg::zoomGamutChanged);
    connect(m_samples, &colorSamplesWidget::editChangedDestC, this, &whitebalanceDlg::editChangedDestC);
    connect(m_samples, &colorSamplesWidget::editChangedDestH, this, &whitebalanceDlg::editChangedDestH);
    connect(m_samples, &colorSamplesWidget::editChangedSrcC, this, &whitebalanceDlg::editChangedSrcC);
    connect(m_samples, &colorSamplesWidget::editChangedSrcH, this, &whitebalanceDlg::editChangedSrcH);
    connect(m_samples, &colorSamplesWidget::setCurrentPipetteTool, this, &operationBaseDlg::setCurrentPipetteTool);
    connect(m_modeCombo, qOverload<int>(&QComboBox::activated), this, &whitebalanceDlg::comboModeActivated);
    connect(m_tempEdit, &QLineEdit::textChanged, this, &whitebalanceDlg::editChangedColorTemp);
    // Slider moves reach sliderColorTempValueChanged, which writes kelvin into the edit. The
    // edit's textChanged then runs editChangedColorTemp, so the slider changes the source only
    // through the edit.
    m_tempSlider->connect(SLOT(sliderColorTempValueChanged(int)), SIGNAL(valueChanged(int)));
    connect(m_tempSlider, &sliderDblclk::sliderDblclkReleased, this, &operationBaseDlg::sliderDblclkReleased);
    connect(m_tempBox, &QCheckBox::stateChanged, this, &whitebalanceDlg::checkChangedColorTemp);
    connect(m_zoomIn, &QPushButton::clicked, this, &whitebalanceDlg::zoom_in_slot);
    connect(m_zoomOut, &QPushButton::clicked, this, &whitebalanceDlg::zoom_out_slot);
    connect(this, &operationBaseDlg::setEnabledOk, okButton(), &QPushButton::setEnabled);
    QObject* window = parent();
    // A string-based connect to a signal the parent lacks would only fail at run time, so the
    // signal is looked up first. The connection is kept in m_updateImagesLink.
    if (window && window->metaObject()->indexOfSignal("updateImages()") >= 0)
        m_updateImagesLink = connect(window, SIGNAL(updateImages()), this, SLOT(updateImages()));
    setOkHandler([this] { clickedOkButton(); });
}

void whitebalanceDlg::show() {
    operationBaseDlg::show();
    // The pipette starts armed, so the first click in the image picks the source.
    m_samples->checkPipetteButton(true);
}

void whitebalanceDlg::centreView() {
    // The view returns to zoom 1 with the target mark and the source mark both on white.
    m_view->setZoomFactor(1.f);
    m_view->setMarker(kWhite);
    m_view->setMarkerX(kWhite);
    m_view->update();
}

void whitebalanceDlg::showEvent(QShowEvent* event) {
    operationBaseDlg::showEvent(event);
    // Each time the dialog is shown, the view is recentred and the temperature edit returns to its
    // default, disabled together with its slider.
    centreView();
    m_tempEdit->setText(QString::number(temperature::kDefault));
    m_tempEdit->setEnabled(false);
    m_tempSlider->setEnabled(false);
}

void whitebalanceDlg::uncheckPipette() { m_samples->checkPipetteButton(false); }

void whitebalanceDlg::createGamut() {
    // The display rendering is rebuilt from the internal picture and handed to the view again.
    m_gamut.render();
    m_view->setPixmap(m_gamut.pixmap());
}

void whitebalanceDlg::updateImages() {
    createGamut();
    // The source swatch is recoloured from the freshly rendered picture.
    update_source();
}

void whitebalanceDlg::update_source() {
    // With chroma 1 at hue 0, the colour lands at (800, 400). Chroma 2 lands at x = 1200, outside
    // the picture, so the swatch and the mark keep their last state.
    const QPoint at = whiteBalanceGamut::position(m_source.color);
    if (!whiteBalanceGamut::contains(at)) return;
    m_samples->setSourceColor(m_gamut.displayColor(at));
    m_view->setMarkerX(at);
    m_view->update();
}

void whitebalanceDlg::update_target() {
    const QPoint at = whiteBalanceGamut::position(m_target.color);
    if (!whiteBalanceGamut::contains(at)) return;
    m_samples->setTargetColor(m_gamut.displayColor(at));
    m_view->setMarker(at);
    m_view->update();
    // A target inside the picture but off the disc sets m_outside, which makes checkRanges fail
    // until the target comes back inside.
    m_outside = !m_gamut.insideGamut(at);
}

void whitebalanceDlg::editChangedSrcC(const QString& text) {
    // QString::toFloat gives 0 for text that is not a number. update_source reads m_source.color,
    // so it runs after update_point.
    m_source.percent = text.toFloat();
    m_source.update_point();
    update_source();
}

void whitebalanceDlg::editChangedSrcH(const QString& text) {
    m_source.degrees = text.toFloat();
    m_source.update_point();
    update_source();
}

void whitebalanceDlg::editChangedDestC(const QString& text) {
    // The target edits follow the same order as the source edits, but they end in update_target,
    // which also refreshes m_outside.
    m_target.percent = text.toFloat();
    m_target.update_point();
    update_target();
}

void whitebalanceDlg::editChangedDestH(const QString& text) {
    m_target.degrees = text.toFloat();
    m_target.update_point();
    update_target();
}

// While the mark is dragged, the swatch follows it everywhere inside the picture. Only pixels
// whose log brightness reaches kInside (0.18, against 0.018 off the disc) are stored as the
// target; any other pixel just sets m_outside.
void whitebalanceDlg::markerGamutChanging(QPoint p) {
    if (!whiteBalanceGamut::contains(p)) return;
    try {
        m_samples->setTargetColor(m_gamut.displayColor(p));
        const vov::color::_bch colour = m_gamut.colorAt(p);
        if (static_cast<double>(colour.values[0]) >= whiteBalanceGamut::kInside) {
            ui_store_value(m_target, colour);
            m_samples->setTargetColorValue(colour);
            m_outside = false;
        } else {
            m_outside = true;
        }
    } catch (const std::exception&) {
        // A pixel that cannot be read leaves the target as it was.
    }
}

// A preview runs only when the drag ends, not on every step of it.
void whitebalanceDlg::markerGamutChanged(QPoint) { preview(); }

void whitebalanceDlg::clickedPipette(const QPoint& p) {
    // The gamut is rendered again first, so the source swatch takes its colour from the current
    // display rendering.
    createGamut();
    const _historic_image* state = getImage();
    const vov::image::_internal_image* image = _historic_image::get_internal_image(state);
    // A click outside the picture has nothing to pick.
    if (!image || p.x() < 0 || p.y() < 0 || p.x() >= image->get_width() || p.y() >= image->get_height()) return;
    // The image pixel is read with the image's B0 and then expressed against the gamut's B0, so
    // its chroma and hue match positions on the disc.
    const vov::color::_Vav linear(image->get_vav(p.x(), p.y()), getB0());
    const vov::color::_bch colour(vov::color::_vav(linear, m_gamut.B0()), kNoB0);
    ui_store_value(m_source, colour);
    m_samples->setSourceColorValue(colour);
    // The pick also becomes the saved source, which unchecking the temperature box brings back.
    m_savedSource = m_source;
    update_source();
    preview();
}

void whitebalanceDlg::editChangedColorTemp(const QString& text) {
    // Text typed while the box is unchecked, or a kelvin value out of range, changes nothing.
    if (!m_tempBox->isChecked()) return;
    const int t = temperature::kelvin(text);
    if (!temperature::inRange(t)) return;
    float x = 0.f, y = 0.f;
    vov::BlackbodyIlluminant(x, y, static_cast<float>(t));
    // The blackbody chromaticity (x, y) is completed with z = 1 - x - y. Only its chroma and hue
    // are kept, and the brightness comes from getB0.
    const vov::color::_Bch light(vov::color::_XYZ(x, y, 1.f - x - y), 1.f);
    const vov::color::_bch colour(getB0(), light.values[1], light.values[2]);
    ui_store_value(m_source, colour);
    m_samples->setSourceColorValue(colour);
    update_source();
    // Integer division puts a temperature between two steps on the lower step. If the slider then
    // reports its move, the edit is rewritten to that step, which applyPreset works around.
    m_tempSlider->setSliderPositionTracking((t - temperature::kMinimum) / temperature::kStep, true);
}

void whitebalanceDlg::sliderColorTempValueChanged(int position) {
    if (!m_tempBox->isChecked()) return;
    m_tempEdit->setText(QString::number(temperature::kMinimum + temperature::kStep * position));
}

void whitebalanceDlg::checkChangedColorTemp(int state) {
    const bool on = state == Qt::Checked;
    if (on) {
        m_tempEdit->setEnabled(true);
        m_tempSlider->setEnabled(true);
        // Checking the box saves the current source so that unchecking it can restore the source.
        // The edit's current kelvin is then applied at once.
        m_savedSource = m_samples->getSourceColor();
        editChangedColorTemp(m_tempEdit->text());
    } else {
        m_samples->setSourceColorValue(m_savedSource.color);
        m_source = m_savedSource;
        update_source();
        m_tempEdit->setEnabled(false);
        m_tempSlider->setEnabled(false);
    }
    // While a preset is applied, the preset previews once at the end instead of at this step.
    if (!m_applyingPreset) preview();
}

void whitebalanceDlg::comboModeActivated(int index) {
    m_mode = index;
    // The preview is skipped only when an error is showing and the target lies off the disc.
    if (!(hasError() && m_outside)) preview();
}

void whitebalanceDlg::preview() {
    // Input that fails its checks, or a cleared Preview box, leaves the status PREVIEW_BUSY
    // instead of running a preview.
    if (checkRanges() && previewButton()->isChecked())
        previewOperation();
    else
        setPreviewStatus(PREVIEW_BUSY);
}

void whitebalanceDlg::zoom_in_slot() {
    m_view->zoomIn();
    m_view->update();
}

void whitebalanceDlg::zoom_out_slot() {
    m_view->zoomOut();
    m_view->update();
}

void whitebalanceDlg::zoomGamutChanged(float zoom) {
    // The factor is shown as a percent to 6 significant digits: a zoom of 1.5 reads "150%".
    m_zoomLabel->setText(QString("%1%").arg(static_cast<double>(zoom) * 100.0, 0, 'g', 6));
}

bool whitebalanceDlg::isDefault() const {
    // The comparisons are exact, so any nonzero chroma or hue, however small, counts as a change.
    return m_target.percent == 0.f && m_target.degrees == 0.f && m_source.degrees == 0.f &&
           m_source.percent == 0.f;
}

bool whitebalanceDlg::checkRanges() {
    // Three checks must all pass: the target is on the disc, the samples widget accepts its input,
    // and the kelvin text is in range.
    return !m_outside && m_samples->valid() && temperature::inRange(temperature::kelvin(m_tempEdit->text()));
}

void whitebalanceDlg::showInfoMessage() {
    // Bad input takes precedence, so "Select source color" shows only when every value is valid
    // but still zero.
    if (!checkRanges())
        showErrorMsgIncorrectInput();
    else if (isDefault())
        showErrorMsg(tr("Select source color"));
    else
        hideErrorMsg();
}

void whitebalanceDlg::clickedOkButton() { on_okButton_clicked(); }

_operation_ui whitebalanceDlg::_get_operations() {
    _convert_params();
    // The parameters are converted first, and then only the _operation_ui part of the dialog is
    // returned as a copy.
    return static_cast<const _operation_ui&>(*this);
}

void whitebalanceDlg::createPreset(_preset_item& preset) {
    _convert_params();
    // The temperature state is read from the widgets just before writing, so the preset records
    // what the dialog shows.
    m_colorTempUsed = m_tempBox->isChecked();
    m_colorTemp = temperature::kelvin(m_tempEdit->text());
    _create_preset(preset);
}

void whitebalanceDlg::applyPreset(const _preset_item& preset) {
    // The members are loaded first and the widgets are then driven from them. The flag is raised
    // after the load, so the box's handler does not preview midway.
    _apply_preset(preset);
    m_applyingPreset = true;
    m_modeCombo->setCurrentIndex(m_mode);
    m_samples->setSourceColorValue(m_source.color);
    m_savedSource = m_source;
    update_source();
    m_samples->setTargetColorValue(m_target.color);
    update_target();
    const QString kelvinText = QString("%1").arg(m_colorTemp);
    // The kelvin text goes in before the box is checked, so the check applies the preset's
    // temperature and not an older one.
    m_tempEdit->setText(kelvinText);
    m_tempBox->setChecked(m_colorTempUsed);
    // Checking the box moves the slider, which writes its 50 K step into the
    // edit: the preset's own temperature goes back in.
    m_tempEdit->setText(kelvinText);
    m_applyingPreset = false;
    preview();
}

void whitebalanceDlg::defaultPreset() {
    // A dialog already at its defaults is left as it is, and no preview runs.
    if (isDefault()) return;
    m_applyingPreset = true;
    const vov::color::_bch white(1.f, 0.f, 0.f);
    m_samples->setSourceColorValue(white);
    // The saved source becomes white, so unchecking the box below restores white as the source.
    ui_store_value(m_savedSource, white);
    m_samples->setTargetColorValue(white);
    m_tempBox->setChecked(false);
    // With the box unchecked, sliderColorTempValueChanged returns early, so the default kelvin
    // text is written explicitly after the slider moves.
    m_tempSlider->setSliderPositionTracking(temperature::kDefaultPosition, true);
    centreView();
    m_tempEdit->setText(QString::number(temperature::kDefault));
    // Preview is switched on so that the final preview() actually runs.
    previewButton()->setChecked(true);
    // The combo is set by program, which passes no activation: the mode
    // follows it here, or "Standard" would show over a locus balance.
    m_modeCombo->setCurrentIndex(MODE_STANDARD);
    m_mode = MODE_STANDARD;
    m_applyingPreset = false;
    preview();
}
