#pragma once
// The Shadow/Highlight dialog: the midtone point (in EV below the monitor's
// white, never below what the image allows), the highlight and shadow
// powers, the radius and the halo reduction, plus a midtone pipette.
//
// Its controls are named for tests and style sheets: "midtoneSlider",
// "midtoneEdit", "highlightSlider", "highlightEdit", "shadowSlider",
// "shadowEdit", "radiusSlider", "radiusEdit", "reduceHaloArtifact",
// "haloSlider", "midtonePipette".

#include "core/operations/shadow_highlight_operation.h"
#include "ui/operations/operation_base_dlg.h"

class QCheckBox;
class QToolButton;
class editValidatorDouble;
class sliderDblclk;

class shadowHighlightDlg : public operationBaseDlg, public shadowHighlightOperation {
    Q_OBJECT

public:
    explicit shadowHighlightDlg(QWidget* parent);
    ~shadowHighlightDlg() override;

    void clickedPipette(const QPoint& p) override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& preset) override;
    void applyPreset(const _preset_item& preset) override;
    void uncheckPipette() override;
    _operation_ui _get_operations() override;

    static int midtoneToSlider(float midtone);
    static float sliderToMidtone(int position);
    static double shadowPowerValue(int position);
    static double highlightPowerValue(int position);
    // Snaps the midtone slider back to the image's minimum, with a tooltip,
    // when its position lies below it.
    void checkMidtone(int position);
    void setDefaultMidtone();
    void updateSliderReduceHaloArtifactTooltip();

public slots:
    void setValueMidtonePoint(int position);
    void setValueMidtonePoint(const QString& text);
    void setValueHighlightPower(int position);
    void setValueHighlightPower(const QString& text);
    void setValueShadowPower(int position);
    void setValueShadowPower(const QString& text);
    void setValueRadius(int position);
    void setValueRadius(const QString& text);
    void clickedMidtonePipette();
    void sliderReduceHaloArtifactPreview();
    void preview();

private:
    void buildControls();
    void connectControls();
    float midtoneMinimum() const;

    sliderDblclk* m_midtoneSlider = nullptr;
    editValidatorDouble* m_midtoneEdit = nullptr;
    sliderDblclk* m_highlightSlider = nullptr;
    editValidatorDouble* m_highlightEdit = nullptr;
    sliderDblclk* m_shadowSlider = nullptr;
    editValidatorDouble* m_shadowEdit = nullptr;
    sliderDblclk* m_radiusSlider = nullptr;
    editValidatorDouble* m_radiusEdit = nullptr;
    QCheckBox* m_haloBox = nullptr;
    sliderDblclk* m_haloSlider = nullptr;
    QToolButton* m_pipette = nullptr;
};
