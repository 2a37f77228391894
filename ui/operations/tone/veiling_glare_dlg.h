#pragma once
// The Veiling Glare dialog: a base point picked with a pipette (shown in EV
// relative to the monitor's white) and an amount in percent, -100 to 100,
// as a field and a slider that follow each other.
//
// A pipette sample without brightness (black, or nothing under the square)
// has no EV: the label reads "N/A" and the base point stays as it was.

#include "ui/operations/operation_base_dlg.h"
#include "ui/operations/tone/veiling_glare_operation.h"

class QLabel;
class QToolButton;
class editValidatorInt;
class sliderDblclk;

class veilingGlareDlg : public operationBaseDlg, public veilingGlareOperation {
    Q_OBJECT

public:
    explicit veilingGlareDlg(QWidget* parent);
    ~veilingGlareDlg() override;

    void clickedPipette(const QPoint& p) override;
    bool isDefault() const override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& item) override;
    void applyPreset(const _preset_item& item) override;
    void uncheckPipette() override;
    _operation_ui _get_operations() override;

    // A new preview when the Preview box is checked, else a stale one.
    void preview();

    QToolButton* pipetteButton() const { return m_pipette; }
    QLabel* basePointLabel() const { return m_basePoint; }
    editValidatorInt* amountEdit() const { return m_amountEdit; }
    sliderDblclk* amountSlider() const { return m_amountSlider; }
    using operationBaseDlg::okButton;

public slots:
    void setValueAmount(int value);
    void setValueAmount(const QString& text);
    void clickedPipette();

private:
    void showBasePoint();

    QToolButton* m_pipette = nullptr;
    QLabel* m_basePoint = nullptr;
    editValidatorInt* m_amountEdit = nullptr;
    sliderDblclk* m_amountSlider = nullptr;
};
