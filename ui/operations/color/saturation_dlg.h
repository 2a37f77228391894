#pragma once
// The Saturation dialog: six vertical gain sliders (red, yellow, green, cyan,
// blue, magenta; 0 .. 200, 100 a gain of 1) over their chroma gradients, a
// master saturation that shifts all six together (its edit 0.2 .. 5, its
// slider 0 .. 200) and a hue rotation of -180 .. 180 degrees. The master is
// no parameter of its own: the operation reads the six sliders and the hue
// edit.
//
// Slider position p and gain g: g = 5^((p - 100) / 100), p = 100 + 100 log5 g
// rounded, so 0 is 0.2, 100 is 1 and 200 is 5.

#include <array>

#include <QString>

#include "ui/operations/operation_base_dlg.h"
#include "ui/operations/color/saturation_operation.h"

class QLabel;
class editValidatorDouble;
class editValidatorInt;
class sliderColor;
class sliderDblclk;

class saturationDlg : public operationBaseDlg, public saturationOperation {
    Q_OBJECT

public:
    explicit saturationDlg(QWidget* parent);
    ~saturationDlg() override;

    bool isDefault() const override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& item) override;
    void applyPreset(const _preset_item& item) override;
    _operation_ui _get_operations() override;

    // The slider position of a gain and back (the flag counts from the
    // other end; the dialog passes false).
    static int saturation_float_to_pos(float gain);
    static float saturation_pos_to_float(int position, bool reversed);

    sliderColor* equalizerSlider(enumColorEQ colour) const { return m_equalizer[colour]; }
    QLabel* valueLabel(enumColorEQ colour) const { return m_values[colour]; }
    editValidatorDouble* saturationEdit() const { return m_saturationEdit; }
    sliderDblclk* masterSlider() const { return m_masterSlider; }
    editValidatorInt* hueEdit() const { return m_hueEdit; }
    sliderDblclk* hueSlider() const { return m_hueSlider; }
    using operationBaseDlg::okButton;

public slots:
    void setValueSaturation(const QString& text);
    void setValueHue(const QString& text);
    void setValueHue(int value);
    void setValueRed(int position) { set_slider_equalizer(RED, position); }
    void setValueGreen(int position) { set_slider_equalizer(GREEN, position); }
    void setValueYellow(int position) { set_slider_equalizer(YELLOW, position); }
    void setValueBlue(int position) { set_slider_equalizer(BLUE, position); }
    void setValueCyan(int position) { set_slider_equalizer(CYAN, position); }
    void setValueMagenta(int position) { set_slider_equalizer(MAGENTA, position); }
    void setSliderSaturation(int position);
    // The display changed: the gradients are drawn anew.
    void updateImages();
    void sliderSaturationDblclkReleased();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void update_equalizer_sliders(int master);
    void set_slider_equalizer(enumColorEQ colour, int position);
    void updateSliderGradientChroma();

    std::array<sliderColor*, COLOR_COUNT> m_equalizer{};
    std::array<QLabel*, COLOR_COUNT> m_values{};
    editValidatorDouble* m_saturationEdit = nullptr;
    sliderDblclk* m_masterSlider = nullptr;
    editValidatorInt* m_hueEdit = nullptr;
    sliderDblclk* m_hueSlider = nullptr;
    int m_currentMaster = 100;
    int m_appliedMaster = 100;
    QString m_formattedSaturation;
};
