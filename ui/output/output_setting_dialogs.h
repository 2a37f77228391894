#pragma once
// The output settings dialog of a file type (e_vov_file_type): Vav, TIFF,
// JPEG or OpenEXR; null for a type written without options (BMP) or not
// written at all.
//
//   auto dialog = createOutputSetting(FT_TIFF, false, "Settings/Batch Output/tif", this);

#include <QString>

#include <memory>

#include "ui/output/base_setting.h"

std::unique_ptr<baseSetting> createOutputSetting(int type, bool originalEnabled, const QString& prefix,
                                                 QWidget* parent);
