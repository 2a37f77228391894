#pragma once
// The Brightness/Contrast dialog: an exposure shift (a slider of -5 to 5 EV,
// a field of -20 to 20), the contrast power, the local contrast power (which
// follows 1 / contrast while "Keep local contrast" is checked), the local
// radius and the halo reduction, plus two pipettes that set the exposure
// from the image: an 18 % grey point or a bright point brought to the
// monitor's white.
//
// Its controls are named for tests and style sheets: "brightnessSlider",
// "brightnessEdit", "contrastSlider", "contrastEdit", "keepLocalContrast",
// "localContrastSlider", "localContrastEdit", "radiusSlider", "radiusEdit",
// "reduceHaloArtifact", "haloSlider", "evLabel", "brightPipette",
// "grayPipette".

#include "core/operations/brightness_contrast_operation.h"
#include "ui/operations/operation_base_dlg.h"

class QCheckBox;
class QLabel;
class QToolButton;
class editValidatorDouble;
class sliderDblclk;

class brightnessContrastDlg : public operationBaseDlg, public brightnessContrastOperation {
    Q_OBJECT

public:
    explicit brightnessContrastDlg(QWidget* parent);
    ~brightnessContrastDlg() override;

    void clickedPipette(const QPoint& p) override;
    bool isDefault() const override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& preset) override;
    void applyPreset(const _preset_item& preset) override;
    void uncheckPipette() override;
    _operation_ui _get_operations() override;

    double contrastPowerValue(int position) const;
    double localContrastPowerValue(int position) const;
    // Sets the exposure that brings the picked colour to the pipette's
    // target; false (the label reads "N/A", nothing changes) when there is
    // none, as for a black pick.
    bool setPipette(const vov::color::_Vav& colour);
    void updateSliderReduceHaloArtifactTooltip();

public slots:
    void setValueBrightness(int position);
    void setValueBrightness(const QString& text);
    void setValueContrastPower(int position);
    void setValueContrastPower(const QString& text);
    void setValueLocalContrastPower(int position);
    void setValueLocalContrastPower(const QString& text) { setValueLocalContrastPower(text, false); }
    void setValueLocalContrastPower(const QString& text, bool keep);
    void setValueRadius(int position);
    void setValueRadius(const QString& text);
    void setKeepLocalContrast(int state);
    void uncheckKeepLocalContrast();
    void uncheckKeepLocalContrast(const QString&) { uncheckKeepLocalContrast(); }
    void clickBrightPipette();
    void clickGrayPipette();
    void sliderReduceHaloArtifactPreview();
    void preview();

private:
    void buildControls();
    void connectControls();
    void applyKeptLocalContrast();
    void clickPipette(QToolButton* button, QToolButton* other, enumToolType tool, pipette_mode mode);

    sliderDblclk* m_brightnessSlider = nullptr;
    editValidatorDouble* m_brightnessEdit = nullptr;
    sliderDblclk* m_contrastSlider = nullptr;
    editValidatorDouble* m_contrastEdit = nullptr;
    QCheckBox* m_keepBox = nullptr;
    sliderDblclk* m_localSlider = nullptr;
    editValidatorDouble* m_localEdit = nullptr;
    sliderDblclk* m_radiusSlider = nullptr;
    editValidatorDouble* m_radiusEdit = nullptr;
    QCheckBox* m_haloBox = nullptr;
    sliderDblclk* m_haloSlider = nullptr;
    QLabel* m_evLabel = nullptr;
    QToolButton* m_brightPipette = nullptr;
    QToolButton* m_grayPipette = nullptr;
};
