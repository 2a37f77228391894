#pragma once
// The TIFF options dialog: 8, 16 or 32-bit floating-point channels and, for
// 8 and 16 bits, an embedded ICC profile (the monitor's unless another was
// browsed). Returns "format" "tiff", "tiff.type" ("8bit", "16bit",
// "float"), "tiff.profile" (empty: none) and "original" once the user
// touched that box. Keeps prefix + "/bits" (8, 16, 32), "/embbed_icc" and
// "/profile"; the profile is restored only for 8 and 16 bits. See
// baseSetting for the shared conventions.

#include <memory>

#include "ui/output/base_setting.h"

namespace Ui {
class TIFFDialog;
}

class tiffSettingDlg : public baseSetting {
    Q_OBJECT
public:
    tiffSettingDlg(bool originalEnabled, const QString& prefix, QWidget* parent);
    ~tiffSettingDlg() override;

    vov::configuration::_config_params getConfiguration() override;

public slots:
    void on_radio8bpp_toggled(bool on);
    void on_radio16bpp_toggled(bool on);
    void on_radio32bpp_toggled(bool on);
    void on_buttonBrowseIcc_clicked();
    void on_checkBoxOriginalQuality_stateChanged(int state);
    void on_checkBoxEnableICC_stateChanged(int state);
    void on_buttonOk_clicked();
    void on_buttonCancel_clicked();

private:
    void setProfile(const QString& path);

    std::unique_ptr<Ui::TIFFDialog> m_ui;
    QString m_profile;
};
