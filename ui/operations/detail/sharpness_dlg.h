#pragma once
// The Sharpness dialog: a power (0.33 to 3 on a logarithmic slider, 0.20 to
// 5 typed) and a radius in pixels (the table's 17 steps on the slider, 0.1
// to 5 typed), each a field and a slider that follow each other. The values
// the operation runs with are the fields' texts.

#include "core/operations/sharpness_operation.h"
#include "ui/operations/operation_base_dlg.h"

class editValidatorDouble;
class sliderDblclk;

class sharpnessDlg : public operationBaseDlg, public sharpnessOperation {
    Q_OBJECT

public:
    explicit sharpnessDlg(QWidget* parent);
    ~sharpnessDlg() override;

    bool isDefault() const override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& item) override;
    void applyPreset(const _preset_item& item) override;
    _operation_ui _get_operations() override;

    editValidatorDouble* powerEdit() const { return m_powerEdit; }
    editValidatorDouble* radiusEdit() const { return m_radiusEdit; }
    sliderDblclk* powerSlider() const { return m_powerSlider; }
    sliderDblclk* radiusSlider() const { return m_radiusSlider; }
    using operationBaseDlg::okButton;

public slots:
    void changedGammaSlider(int position);
    void changedRadiusSlider(int position);
    void editChangedGamma(const QString& text);
    void editChangedRadius(const QString& text);

private:
    void readFields();

    editValidatorDouble* m_powerEdit = nullptr;
    editValidatorDouble* m_radiusEdit = nullptr;
    sliderDblclk* m_powerSlider = nullptr;
    sliderDblclk* m_radiusSlider = nullptr;
};
