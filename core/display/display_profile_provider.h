#pragma once
// Where the system keeps the display's ICC profile.
//
// _cms_profile asks the installed provider for the path of the profile the
// desktop assigns to the display; an empty answer means the system has none
// and the editor falls back to sRGB. The default provider is
// _system_display_profile; tests install a double of their own:
//
//   struct fixed : _display_profile_provider {
//       QString display_profile_path() const override { return path; }
//       QString path;
//   } provider;
//   _display_profile_provider::install(&provider);   // not owned
//   ...
//   _display_profile_provider::install(nullptr);     // the default again

#include <QString>

class _display_profile_provider {
public:
    virtual ~_display_profile_provider();

    // The path of an existing profile file, or empty.
    virtual QString display_profile_path() const = 0;

    // The installed provider, or the system's own when none is installed.
    static const _display_profile_provider& current();
    // Installs provider (kept by the caller, not owned); null restores the
    // system's. Call it on the GUI thread while no task runs.
    static void install(const _display_profile_provider* provider);
};
