#pragma once
// The desktop's own answer to "which profile describes the display", tried
// in this order:
//
//   1. the file named by the environment variable ZUZ_DISPLAY_PROFILE, when
//      it exists (tests and sessions without a colour manager);
//   2. on X11 only, the profile that the colour manager publishes on the
//      root window as the property "_ICC_PROFILE", as X11 colour managers
//      do. The property holds the profile's bytes, so they are
//      kept in the user's cache folder as "zuz/x11-display-profile.icc" and
//      that file's path is the answer.
//
// Nothing found gives an empty path. Nothing here throws: a missing
// property, one larger than _cms_profile::kMaxProfileBytes, an unreadable
// reply or a cache that cannot be written counts as no profile.

#include "core/display/display_profile_provider.h"

class _system_display_profile : public _display_profile_provider {
public:
    QString display_profile_path() const override;

    // The name of the environment variable, "ZUZ_DISPLAY_PROFILE".
    static const char* environment_variable();
};
