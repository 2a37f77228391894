#pragma once
// The OpenEXR options dialog: no compression, one of the lossless codecs
// ("rle", "zip", "zips") or one of the lossy ones ("b44", "b44a", "piz",
// "pxr24"), the OpenEXR driver's own names. Returns "format" "exr",
// "exr.compression" ("no" or the codec) and "original", always. Keeps
// prefix + "/format" (0 none, 1 lossless, 2 lossy) and "/compression" (the
// list position, stored only with a codec). See baseSetting for the shared
// conventions.

#include <memory>

#include "ui/output/base_setting.h"

namespace Ui {
class ExrDialog;
}

class exrSettingDlg : public baseSetting {
    Q_OBJECT
public:
    exrSettingDlg(bool originalEnabled, const QString& prefix, QWidget* parent);
    ~exrSettingDlg() override;

    vov::configuration::_config_params getConfiguration() override;

public slots:
    void on_buttonOk_clicked();
    void on_buttonCancel_clicked();
    void on_radioButtonLosslessCompression_toggled(bool on);
    void on_radioButtonLossyCompression_toggled(bool on);
    void on_radioButtonNoCompression_toggled(bool on);

private:
    enum compressionMode { NO_COMPRESSION = 0, LOSSLESS = 1, LOSSY = 2 };

    std::unique_ptr<Ui::ExrDialog> m_ui;
    int m_compressionMode = NO_COMPRESSION;
};
