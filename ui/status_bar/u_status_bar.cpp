/*
 * Builds the status bar's widgets left to right and turns their input into signals. Zoom comes
 * from sliderZoom's set_scale, which is re-emitted as set_scale and shown as a percentage.
 * Brightness runs from the EV slider's position through G_EXPOSURE_SLIDER_VALUES into m_exposure,
 * which is emitted as displayBrightnessChanged only when a release or a button click commits it.
 * Buttons and sliders other than the profile button stay disabled until the parent's
 * isImageLoaded(true). A chosen profile must pass the image converter's check before
 * _recent_files_icc stores it.
 */
#include "ui/status_bar/u_status_bar.h"

#include <cfloat>
#include <cmath>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBitmap>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QVariantMap>
#include <QWheelEvent>

#include "core/display/cms_profile.h"
#include "core/facade/doraravovoz.h"
#include "core/display/image_converter.h"
#include "ui/status_bar/cms_profile_dialog.h"
#include "ui/application/editor_art.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/status_bar/q_push_button_status_bar.h"
#include "ui/status_bar/recent_files_icc.h"
#include "ui/status_bar/slider_zoom.h"

// -20 ... -6 EV in whole stops, -5.5 ... -3 in half stops, -2.67 ... 2.67
// in thirds, 3 ... 5.5 in halves and 6 ... 20 in whole stops.
const float G_EXPOSURE_SLIDER_VALUES[G_EXPOSURE_SLIDER_POSITIONS] = {
    -20.f, -19.f, -18.f, -17.f, -16.f, -15.f, -14.f, -13.f, -12.f, -11.f, -10.f, -9.f, -8.f, -7.f, -6.f,
    -5.5f, -5.f, -4.5f, -4.f, -3.5f, -3.f,
    -2.67f, -2.33f, -2.f, -1.67f, -1.33f, -1.f, -0.67f, -0.33f, 0.f, 0.33f, 0.67f, 1.f, 1.33f, 1.67f, 2.f, 2.33f, 2.67f,
    3.f, 3.5f, 4.f, 4.5f, 5.f, 5.5f,
    6.f, 7.f, 8.f, 9.f, 10.f, 11.f, 12.f, 13.f, 14.f, 15.f, 16.f, 17.f, 18.f, 19.f, 20.f,
};

namespace {

// Strips of square icon cells; the three numbers passed to addButtonWidget are indexes of cells in
// them.
const char* const kStatusBarStrip = ":/images/res/statusbar.bmp";
const char* const kPipetteStrip = ":/images/res/pipette.bmp";
// Pixels of this colour become transparent in every icon cell.
const QColor kTransparentKey(255, 0, 220);
// The bound setExposureValue clamps to, equal to the table's first and last values.
constexpr float kExposureLimit = 20.f;

}  // namespace

// Cell i is the square of side h starting at x = i·h, where h is the strip's height; in a 16-pixel
// strip, index 15 starts at x = 240. The active cell also serves the checked (On) states, so a
// checked button shows it.
QIcon UStatusBar::getIcon(const QString& path, int normal, int disabled, int active) {
    initEditorArt();
    const QPixmap strip(path);
    const int h = strip.height();
    auto cell = [&](int index) {
        QPixmap pixmap = strip.copy(index * h, 0, h, h);
        pixmap.setMask(pixmap.createMaskFromColor(kTransparentKey, Qt::MaskInColor));
        return pixmap;
    };
    const QPixmap normalPixmap = cell(normal);
    const QPixmap activePixmap = cell(active);
    QIcon icon(normalPixmap);
    icon.addPixmap(normalPixmap, QIcon::Normal, QIcon::Off);
    icon.addPixmap(cell(disabled), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(activePixmap, QIcon::Active, QIcon::On);
    icon.addPixmap(activePixmap, QIcon::Normal, QIcon::On);
    icon.addPixmap(activePixmap, QIcon::Selected, QIcon::Off);
    return icon;
}

// addPermanentWidget is called in the order the widgets appear, which fixes their left-to-right
// order. The message-box runner is modalRunner::standard() until set_modal_runner replaces it.
UStatusBar::UStatusBar(QWidget* parent) : QStatusBar(parent), m_modal(&modalRunner::standard()) {
    m_recent_profiles = new _recent_files_icc(this, 10);

    m_profile_button = addButtonWidget(kStatusBarStrip, 15, 14, 15, tr("Choose Color Profile"), nullptr, nullptr);
    // Usable without an image.
    m_profile_button->setEnabled(true);
    // addButtonWidget tied this button's enabled state to isImageLoaded; cutting that link keeps
    // it enabled with no image loaded.
    if (parent) disconnect(parent, SIGNAL(isImageLoaded(bool)), m_profile_button, SLOT(setEnabled(bool)));

    m_ev_label = addLabelWidget(tr("EV:"), 0, 65);
    m_bright_point_button = addButtonWidget(kPipetteStrip, 5, 1, 3, tr("Select Bright Point"), this,
                                            SLOT(_select_bright_point_slot()));
    m_bright_point_button->setCheckable(true);
    m_reset_button = addButtonWidget(kStatusBarStrip, 12, 13, 12, tr("Reset Display Brightness"), this,
                                     SLOT(_display_brightness_reset_slot()));
    m_down_button = addButtonWidget(kStatusBarStrip, 4, 10, 4, tr("Display Brightness Down"), this,
                                    SLOT(_display_brightness_down_slot()));
    // Positions 0 ... 58 index G_EXPOSURE_SLIDER_VALUES.
    m_ev_slider = addSliderWidget(tr("Display Brightness Up/Down"), this, SLOT(_set_display_brightness_slot(int)),
                                  G_EXPOSURE_SLIDER_POSITIONS - 1, 200);
    m_up_button = addButtonWidget(kStatusBarStrip, 6, 11, 6, tr("Display Brightness Up"), this,
                                  SLOT(_display_brightness_up_slot()));
    m_message_label = addLabelWidget(QString(), 0, 200);
    // A spacer with stretch 10 and no fixed width, so it takes up the free room.
    addLabelWidget(QString(), 10, -1);
    m_size_label = addLabelWidget(QString(), 0, 200);
    m_actual_pixels_button =
        addButtonWidget(kStatusBarStrip, 2, 9, 3, tr("Actual Pixels"), this, SLOT(_reset_zoom_slot()));
    m_zoom_out_button = addButtonWidget(kStatusBarStrip, 4, 10, 4, tr("Zoom Out"), this, SLOT(_zoom_out_slot()));
    m_zoom_slider = addZoomSliderWidget();
    m_zoom_in_button = addButtonWidget(kStatusBarStrip, 6, 11, 6, tr("Zoom In"), this, SLOT(_zoom_in_slot()));
    m_zoom_to_fit_button = addButtonWidget(kStatusBarStrip, 0, 8, 1, tr("Zoom To Fit"), this, SLOT(fitToZoom()));
    m_zoom_to_fit_button->setCheckable(true);
    m_zoom_to_fit_button->setChecked(false);
    m_zoom_label = addLabelWidget(tr("100%"), 0, 70);

    // The slider's scale is both forwarded to listeners and shown in the percent label.
    connect(m_zoom_slider, &sliderZoom::set_scale, this, &UStatusBar::set_scale);
    connect(m_zoom_slider, &sliderZoom::set_scale, this, &UStatusBar::setScale);
    connect(m_zoom_slider, &QSlider::sliderPressed, this, &UStatusBar::zoomSliderPressed);
    // Pressing the zoom slider, or releasing a double-click on it, ends zoom-to-fit.
    connect(m_zoom_slider, &sliderDblclk::sliderDblclkReleased, this, &UStatusBar::zoomSliderPressed);
    connect(this, &QStatusBar::messageChanged, m_message_label, &QLabel::setText);
    // After the buttons' own slots, so the new exposure is set before it is sent.
    connect(m_ev_slider, &sliderDblclk::sliderDblclkReleased, this, &UStatusBar::displayBrightnessUpdate);
    for (QPushButton* button : {static_cast<QPushButton*>(m_down_button), static_cast<QPushButton*>(m_up_button),
                                static_cast<QPushButton*>(m_reset_button)})
        connect(button, &QPushButton::clicked, this, &UStatusBar::displayBrightnessUpdate);
    // A profile change made through the recent list is re-emitted as this bar's colorspaceChanged.
    connect(m_recent_profiles, &_recent_files_icc::colorspaceChanged, this, &UStatusBar::colorspaceChanged);

    // Removes the frames QStatusBar draws around its items.
    setStyleSheet("QStatusBar::item {border-style:none;}");
    init_color_profile_menu(m_profile_button);
    if (parent) connect(parent, SIGNAL(isImageLoaded(bool)), this, SLOT(isImageLoaded(bool)));
    // The bar starts at zoom 1.0, emitting set_scale, and at 0 EV.
    _reset_zoom_slot();
    _display_brightness_reset_slot();
}

UStatusBar::~UStatusBar() { delete m_recent_profiles; }

// The click is connected by name only when both receiver and slot are given. The button starts
// disabled and then follows the parent's isImageLoaded.
QPushButtonStatusBar* UStatusBar::addButtonWidget(const QString& path, int normal, int disabled, int active,
                                                  const QString& tip, QWidget* receiver, const char* slot) {
    auto* button = new QPushButtonStatusBar(this);
    button->setFixedSize(26, 26);
    button->setFlat(true);
    button->setToolTip(tip);
    button->setStatusTip(tip);
    if (receiver && slot) connect(button, SIGNAL(clicked()), receiver, slot);
    button->setEnabled(false);
    if (parentWidget()) connect(parentWidget(), SIGNAL(isImageLoaded(bool)), button, SLOT(setEnabled(bool)));
    button->setIcon(getIcon(path, normal, disabled, active));
    addPermanentWidget(button, 0);
    button->setAutoDefault(false);
    return button;
}

// The minimum stays at QSlider's default of 0, so the range is 0 ... maximum.
sliderDblclk* UStatusBar::addSliderWidget(const QString& tip, QWidget* receiver, const char* slot, int maximum,
                                          int width) {
    auto* slider = new sliderDblclk(Qt::Horizontal, this);
    slider->setFixedWidth(width);
    addPermanentWidget(slider, 0);
    slider->setToolTip(tip);
    slider->setStatusTip(tip);
    if (receiver && slot) QObject::connect(slider, SIGNAL(valueChanged(int)), receiver, slot);
    slider->setEnabled(false);
    if (parentWidget()) QObject::connect(parentWidget(), SIGNAL(isImageLoaded(bool)), slider, SLOT(setEnabled(bool)));
    slider->setMaximum(maximum);
    return slider;
}

// Its value changes are handled inside sliderZoom; only its wheel events are routed back here.
sliderZoom* UStatusBar::addZoomSliderWidget() {
    auto* slider = new sliderZoom(this);
    addPermanentWidget(slider, 0);
    slider->setEnabled(false);
    if (parentWidget()) QObject::connect(parentWidget(), SIGNAL(isImageLoaded(bool)), slider, SLOT(setEnabled(bool)));
    QObject::connect(slider, &sliderZoom::mouseWheel, this, &UStatusBar::imageMouseWheel);
    return slider;
}

// A width of -1 leaves the label's width free; stretch goes to addPermanentWidget.
QLabel* UStatusBar::addLabelWidget(const QString& text, int stretch, int width) {
    auto* label = new QLabel(text, this);
    if (width != -1) label->setFixedWidth(width);
    addPermanentWidget(label, stretch);
    return label;
}

void UStatusBar::uncheckZoomToFit() { m_zoom_to_fit_button->setChecked(false); }

bool UStatusBar::isZoomToFit() const { return m_zoom_to_fit_button->isChecked(); }

// A newly loaded image starts at zoom 1.0; on load or unload, the size label is refreshed.
void UStatusBar::isImageLoaded(bool loaded) {
    if (loaded) _reset_zoom_slot();
    updateWidthHeight();
}

// A scale of 0.5 shows as "50.00%". Every zoom change also turns the bright-point pipette off.
void UStatusBar::setScale(float scale) {
    m_zoom_label->setText(QString("%1%").arg(QString::number(scale * 100, 'f', 2)));
    uncheckDisplayBrightness();
}

// Changes no zoom unless zoom-to-fit is checked. Moving the slider may already emit its position's
// interpolated scale, so the exact fit scale is emitted afterwards and is the last one sent.
void UStatusBar::fitToZoom() {
    if (m_zoom_to_fit_button->isChecked()) {
        m_zoom_slider->setSliderPosition(m_zoom_slider->getPos(m_fit_scale));
        setScale(m_fit_scale);
        emit set_scale(m_fit_scale);
    }
    uncheckDisplayBrightness();
}

void UStatusBar::pressFitToZoom() {
    m_zoom_to_fit_button->toggle();
    fitToZoom();
}

// Only a change larger than DBL_EPSILON is taken, and it is applied at once when zoom-to-fit is
// checked.
void UStatusBar::sceneChangeGeometry(float fit) {
    if (std::fabs(double(fit - m_fit_scale)) > DBL_EPSILON) {
        m_fit_scale = fit;
        fitToZoom();
    }
}

// Position 0 holds the 1.0 step in both step tables.
void UStatusBar::_reset_zoom_slot() {
    m_zoom_slider->setDefSliderPosition(0);
    uncheckZoomToFit();
    setScale(1.f);
    emit set_scale(1.f);
}

// Stepping through the slider ends zoom-to-fit.
void UStatusBar::_zoom_in_slot() {
    m_zoom_slider->zoomIn();
    uncheckZoomToFit();
}

void UStatusBar::_zoom_out_slot() {
    m_zoom_slider->zoomOut();
    uncheckZoomToFit();
}

void UStatusBar::zoomSliderPressed() { uncheckZoomToFit(); }

// Ignored while the slider is disabled. The base handler marks the event as ignored; a negative
// vertical delta steps in, and any other delta steps out.
void UStatusBar::imageMouseWheel(QWheelEvent* event) {
    if (!m_zoom_slider->isEnabled()) return;
    QWidget::wheelEvent(event);
    if (event->angleDelta().y() < 0)
        m_zoom_slider->zoomIn();
    else
        m_zoom_slider->zoomOut();
    uncheckZoomToFit();
}

// Positions outside the table are dropped. Format 'g' with 6 digits prints -0.67 as "EV: -0.67"
// and 0 as "EV: 0". The value is only stored here; displayBrightnessUpdate sends it.
void UStatusBar::_set_display_brightness_slot(int position) {
    if (position < 0 || position >= G_EXPOSURE_SLIDER_POSITIONS) return;
    const float value = G_EXPOSURE_SLIDER_VALUES[position];
    m_ev_label->setText(QString("EV: %1").arg(QString::number(value, 'g', 6)));
    m_exposure = value;
}

// Position 29 holds 0 EV.
void UStatusBar::_display_brightness_reset_slot() { m_ev_slider->setDefSliderPosition(kZeroExposurePosition); }

// One table entry down, e.g. from 0 to -0.33 EV; the button's clicked connection then emits the
// new value.
void UStatusBar::_display_brightness_down_slot() {
    m_ev_slider->setSliderPositionTracking(m_ev_slider->sliderPosition() - 1, true);
}

void UStatusBar::_display_brightness_up_slot() {
    m_ev_slider->setSliderPositionTracking(m_ev_slider->sliderPosition() + 1, true);
}

// Sends the exposure of the last position _set_display_brightness_slot accepted.
void UStatusBar::displayBrightnessUpdate() { emit displayBrightnessChanged(m_exposure); }

void UStatusBar::changeDisplayBrightness(float ev) { setExposureValue(ev); }

void UStatusBar::setExposureValue(float ev) {
    if (std::isnan(ev)) ev = kExposureLimit;
    ev = std::clamp(ev, -kExposureLimit, kExposureLimit);

    int position = G_EXPOSURE_SLIDER_POSITIONS - 1;
    float previous = -kExposureLimit;
    // Finds the first entry at or above ev and compares it with the entry before. For ev 1.1, the
    // value 1.0 at position 32 is 0.1 away and 1.33 is 0.23 away, so 32 wins. Because ev is
    // clamped to the table's ends, a pair is always found.
    for (int i = 0; i < G_EXPOSURE_SLIDER_POSITIONS; ++i) {
        const float value = G_EXPOSURE_SLIDER_VALUES[i];
        if (value >= ev && previous <= ev) {
            if (value == ev || i == 0)
                position = i;
            else
                position = (ev - previous) < (value - ev) ? i - 1 : i;
            break;
        }
        previous = value;
    }
    m_ev_slider->setSliderPositionTracking(position, true);
    // Called directly so m_exposure and the label match the chosen position whatever the slider
    // emits.
    _set_display_brightness_slot(position);
}

// Back to 0 EV with the pipette off; displayBrightnessChanged is not sent.
void UStatusBar::resetExposure() {
    setExposureValue(0.f);
    m_bright_point_button->setChecked(false);
    emit setCurrentPipetteTool(toolBrightPointPipette, false);
}

// Only a checked pipette is turned off, and the pipette tool is then told its new state.
void UStatusBar::uncheckDisplayBrightness() {
    if (m_bright_point_button->isChecked()) {
        m_bright_point_button->toggle();
        _select_bright_point_slot();
    }
}

// Does nothing while the button is disabled; otherwise it flips the button and reports the new
// state.
void UStatusBar::toggle_bright_point() {
    if (!m_bright_point_button->isEnabled()) return;
    m_bright_point_button->setChecked(!m_bright_point_button->isChecked());
    emit setCurrentPipetteTool(toolBrightPointPipette, m_bright_point_button->isChecked());
}

void UStatusBar::enableDisplayBrightness(bool enable) { m_bright_point_button->setEnabled(enable); }

void UStatusBar::showZoomSlider(bool show) {
    for (QWidget* widget : {static_cast<QWidget*>(m_zoom_slider), static_cast<QWidget*>(m_actual_pixels_button),
                            static_cast<QWidget*>(m_zoom_out_button), static_cast<QWidget*>(m_zoom_in_button),
                            static_cast<QWidget*>(m_zoom_to_fit_button), static_cast<QWidget*>(m_zoom_label)})
        widget->setVisible(show);
}

void UStatusBar::showDisplayBrightnessSlider(bool show) {
    for (QWidget* widget : {static_cast<QWidget*>(m_ev_slider), static_cast<QWidget*>(m_ev_label),
                            static_cast<QWidget*>(m_bright_point_button), static_cast<QWidget*>(m_reset_button),
                            static_cast<QWidget*>(m_down_button), static_cast<QWidget*>(m_up_button)})
        widget->setVisible(show);
}

// Asks the parent for the image size by name and synchronously. With no parent or no values, both
// sizes are 0 and the label is cleared. A 4000 by 3000 image gives "4000 x 3000 (12.0 Mpx)".
void UStatusBar::updateWidthHeight() {
    QVariantMap size;
    if (parentWidget())
        QMetaObject::invokeMethod(parentWidget(), "getImageWidthHeight", Qt::DirectConnection,
                                  Q_RETURN_ARG(QVariantMap, size));
    const int width = size.value("width").toInt();
    const int height = size.value("height").toInt();
    if (width == 0 && height == 0) {
        m_size_label->clear();
        return;
    }
    // The product in 64 bits: a large panorama overflows an int.
    const double megapixels = double(qint64(width) * qint64(height)) / 1000000.0;
    const QString text = tr("%1 x %2 (%3 Mpx)").arg(width).arg(height).arg(megapixels, 0, 'f', 1);
    // The label's minimum width grows to the text's width in its font.
    m_size_label->setMinimumWidth(m_size_label->fontMetrics().horizontalAdvance(text));
    m_size_label->setText(text);
}

// Turns the pipette off, refreshes and then clears the size, sets the exposure back to 0 EV, turns
// fit off and shows "100.00%". The zoom slider itself is not moved.
void UStatusBar::reset() {
    uncheckDisplayBrightness();
    updateWidthHeight();
    resetExposure();
    uncheckZoomToFit();
    m_size_label->clear();
    setScale(1.f);
}

// An empty path is refused without asking the image converter. The refusal runs through m_modal,
// so a test can replace the modal loop.
void UStatusBar::setCmsProfile(const QString& path) {
    if (!path.isEmpty() && _doraravovoz::instance()->getImageConverter()->checkValidProfile(path)) {
        m_recent_profiles->addRecentFile(path);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), tr("Can't use this ICC profile"),
                    QMessageBox::Ok, nullptr);
    m_modal->exec(box);
}

void UStatusBar::_select_bright_point_slot() {
    emit setCurrentPipetteTool(toolBrightPointPipette, m_bright_point_button->isChecked());
}

// Every intent action sends colorspaceChanged; the signal does not say which intent is checked.
void UStatusBar::_rendering_intent_slot() { emit colorspaceChanged(); }

// Each recent-profile action's data holds the full profile path; senders that are not actions are
// ignored.
void UStatusBar::color_profile_slot() {
    if (const auto* action = qobject_cast<QAction*>(sender())) setCmsProfile(action->data().toString());
}

// Nothing happens when the dialog leaves the path empty.
void UStatusBar::_load_color_profile_slot() {
    QString path;
    _cms_profile_dialog::openColorProfile(path, this, _cms_profile::USER_PROFILES);
    if (!path.isEmpty()) setCmsProfile(path);
}

// The recent-profile entries are set up first, with the default profile added when the stored list
// is empty. The rendering-intent submenu and the load and clear commands follow, each block after
// a separator.
void UStatusBar::init_color_profile_menu(QPushButton* button) {
    m_profile_menu = new QMenu(this);
    m_recent_profiles->createRecentMenu(m_profile_menu);
    m_recent_profiles->addDefRecentFile();
    m_profile_menu->addSeparator();

    // The rendering-intent entries and the two commands are not translated.
    QMenu* intents = m_profile_menu->addMenu("Rendering Intent");
    auto* group = new QActionGroup(intents);
    group->setExclusive(true);
    for (const char* name : {"Perceptual", "Saturation", "Relative Colorimetric", "Absolute Colorimetric"}) {
        QAction* action = intents->addAction(name);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, &UStatusBar::_rendering_intent_slot);
    }
    // Perceptual, the first intent added, starts checked.
    group->actions().front()->setChecked(true);
    m_profile_menu->addSeparator();
    connect(m_profile_menu->addAction("Load Color Profile"), &QAction::triggered, this,
            &UStatusBar::_load_color_profile_slot);
    connect(m_profile_menu->addAction("Clear List"), &QAction::triggered, m_recent_profiles,
            &_recent_files_icc::_clear_list_slot);
    button->setMenu(m_profile_menu);
}
