/*
 * Maps a file type to its options dialog, passing the same original-quality flag, settings prefix
 * and parent to each; the caller owns the returned dialog.
 */
#include "ui/output/output_setting_dialogs.h"

#include "core/files/vov_file_type.h"
#include "ui/output/exr_setting_dlg.h"
#include "ui/output/jpeg_setting_dlg.h"
#include "ui/output/tiff_setting_dlg.h"
#include "ui/output/vav_setting.h"

std::unique_ptr<baseSetting> createOutputSetting(int type, bool originalEnabled, const QString& prefix,
                                                 QWidget* parent) {
    switch (type) {
    case FT_VAV: return std::make_unique<vavSetting>(originalEnabled, prefix, parent);
    case FT_TIFF: return std::make_unique<tiffSettingDlg>(originalEnabled, prefix, parent);
    case FT_JPEG: return std::make_unique<jpegSettingDlg>(originalEnabled, prefix, parent);
    case FT_EXR: return std::make_unique<exrSettingDlg>(originalEnabled, prefix, parent);
    // Any other type yields null, so callers must check before showing a dialog.
    default: return nullptr;
    }
}
