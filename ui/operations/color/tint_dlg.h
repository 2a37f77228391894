#pragma once
// The Tint dialog: a saturation of 0 .. 100 % and a hue of 0 .. 360 degrees,
// each an edit and a slider over a colour strip (the saturation's at the
// chosen hue, the hue's at the chosen saturation), and a swatch of the
// resulting colour. It opens at 12 % and 28 degrees every time.

#include "ui/operations/operation_base_dlg.h"
#include "ui/operations/color/tint_operation.h"

class _color_rect;
class editValidatorInt;
class sliderColor;

class tintDlg : public operationBaseDlg, public tintOperation {
    Q_OBJECT

public:
    explicit tintDlg(QWidget* parent);
    ~tintDlg() override;

    // Opens at the defaults, asking for a preview at once.
    void show() override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& item) override;
    void applyPreset(const _preset_item& item) override;
    _operation_ui _get_operations() override;

    editValidatorInt* saturationEdit() const { return m_saturationEdit; }
    editValidatorInt* hueEdit() const { return m_hueEdit; }
    sliderColor* saturationSlider() const { return m_saturationSlider; }
    sliderColor* hueSlider() const { return m_hueSlider; }
    _color_rect* targetSwatch() const { return m_swatch; }
    using operationBaseDlg::okButton;

public slots:
    void changedSaturationSlider(int value);
    void changedHueSlider(int value);
    void editChangedSaturation(const QString& text);
    void editChangedHue(const QString& text);
    // The display changed: the strips and the swatch are drawn anew.
    void updateImages();

private:
    void buildControls();
    void connectControls();
    void updateTargetColor();
    void updateSaturationSlider();
    void updateHueSlider();

    editValidatorInt* m_saturationEdit = nullptr;
    sliderColor* m_saturationSlider = nullptr;
    editValidatorInt* m_hueEdit = nullptr;
    sliderColor* m_hueSlider = nullptr;
    _color_rect* m_swatch = nullptr;
};
