#pragma once
// The main window's status bar.
//
// Left to right: the monitor-profile button with its profile menu; the
// display-brightness controls (EV read-out, bright-point pipette, reset,
// down, a 59-step EV slider, up); the message label; a spacer; the image
// size ("4000 x 3000 (12.0 Mpx)"); the zoom controls (actual pixels, zoom
// out, zoom slider, zoom in, zoom to fit, percent read-out).
//
// The parent window must offer the signal isImageLoaded(bool), which
// enables everything but the profile button, and the slot
// "QVariantMap getImageWidthHeight()" ("width", "height"). The bar turns the
// user's gestures into signals: set_scale (zoom), displayBrightnessChanged
// (sent once a brightness change is committed: slider released, a button
// clicked), setCurrentPipetteTool (the bright-point pipette) and
// colorspaceChanged (monitor profile or rendering intent).

#include <QStatusBar>
#include <QString>

#include "ui/view/gl_scene.h"

class QLabel;
class QMenu;
class QPushButton;
class QPushButtonStatusBar;
class QWheelEvent;
class _recent_files_icc;
class modalRunner;
class sliderDblclk;
class sliderZoom;

// The EV value of each position of the display-brightness slider.
inline constexpr int G_EXPOSURE_SLIDER_POSITIONS = 59;
extern const float G_EXPOSURE_SLIDER_VALUES[G_EXPOSURE_SLIDER_POSITIONS];

class UStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // The position of 0 EV, the slider's default.
    static constexpr int kZeroExposurePosition = 29;

    explicit UStatusBar(QWidget* parent);
    ~UStatusBar() override;

    float getExposureValue() const { return m_exposure; }
    // Moves the slider to the position nearest ev (clamped to -20..20, NaN
    // as 20; the upper one on a tie) and shows it; emits nothing.
    void setExposureValue(float ev);
    void resetExposure();
    void uncheckDisplayBrightness();
    void toggle_bright_point();
    void enableDisplayBrightness(bool enable);
    void showZoomSlider(bool show);
    void showDisplayBrightnessSlider(bool show);
    void setFitZoomValue(float fit) { m_fit_scale = fit; }
    bool isZoomToFit() const;
    void updateWidthHeight();
    // The document was closed.
    void reset();
    // Takes the profile when the display converter accepts it; otherwise
    // says "Can't use this ICC profile" and changes nothing.
    void setCmsProfile(const QString& path);
    void init_color_profile_menu(QPushButton* button);

    // The seam through which the refusal's message box runs.
    void set_modal_runner(modalRunner& runner) { m_modal = &runner; }

    // The widgets, for the main window's wiring and for tests.
    QPushButtonStatusBar* profileButton() const { return m_profile_button; }
    QPushButtonStatusBar* brightPointButton() const { return m_bright_point_button; }
    QPushButtonStatusBar* resetButton() const { return m_reset_button; }
    QPushButtonStatusBar* downButton() const { return m_down_button; }
    QPushButtonStatusBar* upButton() const { return m_up_button; }
    QPushButtonStatusBar* actualPixelsButton() const { return m_actual_pixels_button; }
    QPushButtonStatusBar* zoomOutButton() const { return m_zoom_out_button; }
    QPushButtonStatusBar* zoomInButton() const { return m_zoom_in_button; }
    QPushButtonStatusBar* zoomToFitButton() const { return m_zoom_to_fit_button; }
    sliderDblclk* exposureSlider() const { return m_ev_slider; }
    sliderZoom* zoomSlider() const { return m_zoom_slider; }
    QLabel* exposureLabel() const { return m_ev_label; }
    QLabel* messageLabel() const { return m_message_label; }
    QLabel* sizeLabel() const { return m_size_label; }
    QLabel* zoomLabel() const { return m_zoom_label; }
    QMenu* profileMenu() const { return m_profile_menu; }
    _recent_files_icc* recentProfiles() const { return m_recent_profiles; }

    // The icon of three 16-pixel cells of a strip image whose colour
    // (255, 0, 220) is transparent.
    static QIcon getIcon(const QString& path, int normal, int disabled, int active);

signals:
    void set_scale(float scale);
    void displayBrightnessChanged(float ev);
    void setCurrentPipetteTool(enumToolType tool, bool on);
    void colorspaceChanged();

public slots:
    void isImageLoaded(bool loaded);
    void setScale(float scale);
    void fitToZoom();
    void pressFitToZoom();
    void sceneChangeGeometry(float fit);
    void _reset_zoom_slot();
    void _zoom_in_slot();
    void _zoom_out_slot();
    void zoomSliderPressed();
    void imageMouseWheel(QWheelEvent* event);
    void _set_display_brightness_slot(int position);
    void _display_brightness_reset_slot();
    void _display_brightness_down_slot();
    void _display_brightness_up_slot();
    void displayBrightnessUpdate();
    void changeDisplayBrightness(float ev);
    void _select_bright_point_slot();
    void _rendering_intent_slot();
    void color_profile_slot();
    void _load_color_profile_slot();

private:
    QPushButtonStatusBar* addButtonWidget(const QString& path, int normal, int disabled, int active,
                                          const QString& tip, QWidget* receiver, const char* slot);
    sliderDblclk* addSliderWidget(const QString& tip, QWidget* receiver, const char* slot, int maximum, int width);
    sliderZoom* addZoomSliderWidget();
    QLabel* addLabelWidget(const QString& text, int stretch, int width);
    void uncheckZoomToFit();

    QPushButtonStatusBar* m_profile_button = nullptr;
    QLabel* m_ev_label = nullptr;
    QPushButtonStatusBar* m_bright_point_button = nullptr;
    QPushButtonStatusBar* m_reset_button = nullptr;
    QPushButtonStatusBar* m_down_button = nullptr;
    sliderDblclk* m_ev_slider = nullptr;
    QPushButtonStatusBar* m_up_button = nullptr;
    QLabel* m_message_label = nullptr;
    QLabel* m_size_label = nullptr;
    QPushButtonStatusBar* m_actual_pixels_button = nullptr;
    QPushButtonStatusBar* m_zoom_out_button = nullptr;
    sliderZoom* m_zoom_slider = nullptr;
    QPushButtonStatusBar* m_zoom_in_button = nullptr;
    QPushButtonStatusBar* m_zoom_to_fit_button = nullptr;
    QLabel* m_zoom_label = nullptr;
    QMenu* m_profile_menu = nullptr;
    _recent_files_icc* m_recent_profiles = nullptr;
    float m_exposure = 0.f;
    float m_fit_scale = 1.f;
    modalRunner* m_modal;
};
