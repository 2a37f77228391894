#pragma once
// The JPEG options dialog: one of three quality presets ("Small size" 75,
// "Normal" 90, "Good quality" 98), optimised and progressive coding, and an
// embedded ICC profile (the monitor's unless another was browsed). Returns
// "format" "jpeg", "jpeg.quality", "jpeg.optimize", "jpeg.progressive"
// (once that box changed), "jpeg.profile" (empty: none) and "original" once
// the user touched that box. Keeps prefix + "/quality" (the slider
// position), "/optimize", "/progressive", "/embbed_icc" and "/profile". See
// baseSetting for the shared conventions.

#include <memory>

#include "ui/output/base_setting.h"

namespace Ui {
class JpegDialog;
}

class jpegSettingDlg : public baseSetting {
    Q_OBJECT
public:
    // One quality preset: the JPEG quality and the preset's name (translated
    // in this class's context).
    struct qualityPreset {
        const wchar_t* value;
        const char* name;
    };
    static const qualityPreset m_quality[3];

    jpegSettingDlg(bool originalEnabled, const QString& prefix, QWidget* parent);
    ~jpegSettingDlg() override;

    vov::configuration::_config_params getConfiguration() override;

public slots:
    void on_buttonOk_clicked();
    void on_buttonCancel_clicked();
    void on_buttonBrowseIcc_clicked();
    void on_checkBoxProgressive_stateChanged(int state);
    void on_checkBoxOptimize_stateChanged(int state);
    void on_checkBoxOriginalQuality_stateChanged(int state);
    void on_checkBoxEnableICC_stateChanged(int state);
    void on_sliderQuality_valueChanged(int position);

private:
    void setProfile(const QString& path);

    std::unique_ptr<Ui::JpegDialog> m_ui;
    QString m_profile;
};
