#pragma once
// The dialog that asks the user for an ICC profile file.
//
// It starts in the folder of the profile type (_cms_profile::profileFolder)
// and goes through _file_dialog_seam, so tests answer it with a double.

#include <QString>

#include "core/display/cms_profile.h"

class QWidget;

class _cms_profile_dialog {
public:
    // Asks for a profile file starting in the type's folder; path becomes
    // the choice, empty when the user cancels.
    static void openColorProfile(QString& path, QWidget* parent, _cms_profile::_profile_type type);
};
