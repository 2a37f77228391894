#pragma once
// The manual white-balance dialog of a camera raw file (or a raw merge)
// opened with the white-balance choice "Manual": the white of the scene,
// picked in the undeveloped preview, typed, or the blackbody of a colour
// temperature moved across the Planckian locus by a tint, and a highlight
// recovery in stops. Each preview redevelops the screen-size raw picture;
// OK switches the state to the full-size raw picture and develops that.
//
// The main window opens it, then calls setup(), which reads the state's raw
// pictures and its as-shot white.
//
// Its controls are named for tests and style sheets: "recoveryEdit",
// "recoverySlider", "colorTemperature" (the check box), "temperatureEdit",
// "temperatureSlider", "tintEdit", "tintSlider".

#include <memory>

#include "ui/widgets/color_value.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui/operations/white_balance/white_balance_gamut.h"
#include "ui/operations/white_balance/white_balance_manual_operation.h"
#include "vivirovar/internal_image.h"

class QCheckBox;
class colorSamplesWidget;
class editValidatorDouble;
class editValidatorInt;
class sliderDblclk;

class whiteBalanceManualDlg : public operationBaseDlg, public whitebalance_operation_manual {
    Q_OBJECT

public:
    explicit whiteBalanceManualDlg(QWidget* parent);
    ~whiteBalanceManualDlg() override;

    void show() override;
    void clickedPipette(const QPoint& p) override;
    void showInfoMessage() override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& preset) override;
    void applyPreset(const _preset_item& preset) override;
    void uncheckPipette() override;
    _operation_ui _get_operations() override;

    colorSamplesWidget* samples() const { return m_samples; }
    // The undeveloped preview the pipette samples; null before setup found
    // a screen-size raw picture.
    const vov::image::_internal_image* previewPicture() const { return m_preview.get(); }

public slots:
    void setup();
    void editChangedSrcC(const QString& text);
    void editChangedSrcH(const QString& text);
    void editChangedColorTemp(const QString& text);
    void editChangedTint(const QString& text);
    void editChangedHighlightRecovery(const QString& text);
    void sliderColorTempValueChanged(int position);
    void sliderHighlightRecoveryValueChanged(int position);
    void sliderTintValueChanged(int position);
    void checkChangedColorTemp(int state);
    void clickedOkButton();

private:
    void buildControls();
    void connectControls();
    void updateSource();
    // The camera's as-shot white of the current state.
    vov::color::_bch get_source_tone() const;
    void defaultSettings();
    void updateSourceColor(float T, float tint);
    void preview();
    void enableTemperatureControls(bool enable);

    whiteBalanceGamut m_gamut;
    std::unique_ptr<vov::image::_internal_image> m_preview;
    colorSamplesWidget* m_samples = nullptr;
    editValidatorDouble* m_recoveryEdit = nullptr;
    sliderDblclk* m_recoverySlider = nullptr;
    QCheckBox* m_tempBox = nullptr;
    editValidatorInt* m_tempEdit = nullptr;
    sliderDblclk* m_tempSlider = nullptr;
    editValidatorInt* m_tintEdit = nullptr;
    sliderDblclk* m_tintSlider = nullptr;
    ui_color m_savedSource;
    bool m_applyingPreset = false;
};
