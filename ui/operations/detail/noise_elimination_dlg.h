#pragma once
// The Noise Elimination dialog: brightness noise and colour noise, each
// switched on by its check box, with a radius (1 to 5 pixels) and a
// threshold, each a slider beside a number field. It previews on the view's
// 100 x 100 square (a new preview each time the square is dropped); OK
// computes the whole image.
//
// Its form comes from noise_elimination.ui. The dialog wires every control
// itself, OK and Cancel included (each button has exactly one connection):
// OK commits at preview status 0, so that the window computes the whole
// image rather than keeping the square's preview.
//
// Slider positions and values (p the position, v a typed value):
//   radius                1 + p / 2          position 2 (v - 1), truncated
//   brightness threshold  0.5 * sqrt(2)^p    position 2 (log2 v + 1), rounded
//   colour threshold      2 * sqrt(2)^p      position 2 (log2 v - 1), rounded
// each position held inside its slider.

#include "core/operations/noise_elimination_operation.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui_noise_elimination.h"

class noiseEliminationDlg : public operationBaseDlg, public noiseEliminationOperation, public Ui::NoiseElimination {
    Q_OBJECT

public:
    explicit noiseEliminationDlg(QWidget* parent);
    ~noiseEliminationDlg() override;

    void enableBrightnessControls(bool on);
    void enableColorControls(bool on);
    void defaultSettings();

    bool isDefault() const override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& item) override;
    void applyPreset(const _preset_item& item) override;
    _operation_ui _get_operations() override;

public slots:
    void on_sliderRadiusBrightness_valueChanged(int position);
    void on_sliderRadiusColor_valueChanged(int position);
    void on_sliderThresholdBrightness_valueChanged(int position);
    void on_sliderThresholdColor_valueChanged(int position);
    void on_editRadiusBrightness_textEdited(const QString& text);
    void on_editRadiusColor_textEdited(const QString& text);
    void on_editThresholdBrightness_textEdited(const QString& text);
    void on_editThresholdColor_textEdited(const QString& text);
    void on_checkBrightnessNoise_stateChanged(int state);
    void on_checkColorNoise_stateChanged(int state);
    // The preview square was dropped.
    void operationPreview();
    // The display brightness or the monitor profile changed.
    void updateImages();
    void clickedOkButton();
    void clickedCancelButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The dialog's current settings into the operation.
    void readSettings();

    QMetaObject::Connection m_updateImagesLink;
};
