#pragma once
// ICC profiles on disk and the choice of monitor profile.
//
// A _cms_profile holds the bytes of one profile file. The static part finds
// the display's profile (through _display_profile_provider), keeps the
// user's choice in the settings and turns the current choice into a colour
// space of the library:
//
//   std::unique_ptr<vov::color::_colorspace> monitor(_cms_profile::getCurrentMonitorProfile());
//
// The current choice is "Settings/ICC Profile" when that file exists and
// holds a usable profile, else the display's profile, else the built-in
// sRGB: a deleted or damaged profile never stops the editor. The display's
// profile is the provider's answer; without one the warning "warning:
// couldn't retrieve monitor profile, falling back to default sRGB profile"
// goes to Qt's warning output and colord's sRGB.icc (then the one of
// icc-profiles-free) stands in for it.
//
// Every call opens its own QSettings and file, so the class may be used from
// the GUI thread and from a worker thread.

#include <cstddef>
#include <memory>
#include <string>

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vov::color {
class _colorspace;
}

class _cms_profile {
public:
    // Start folder of the profile dialog.
    enum _profile_type : int {
        USER_PROFILES = 0,    // ~/.local/share/icc
        SYSTEM_PROFILES = 1,  // /usr/share/color/icc
    };

    // The largest profile read, from a file or from the display. Display
    // profiles are a few kilobytes; this leaves room for large tables.
    static constexpr std::size_t kMaxProfileBytes = std::size_t(64) << 20;

    // The whole file, byte for byte, with no check of its contents; the name
    // goes to the system in the file-system encoding. std::runtime_error
    // "Can't open profile data file" when it cannot be opened or read, or
    // holds more than kMaxProfileBytes (a device such as /dev/zero never
    // ends).
    static _cms_profile* create(const std::wstring& path);
    static _cms_profile* createFromDefaultMonitorProfile();

    std::string get_profile_data() const { return m_data; }

    // The display's profile, or the stand-in (with the warning above).
    static QString getDefaultMonitorProfileName();
    // "Settings/ICC Profile" when that file exists, else the display's.
    static QString getCurrentMonitorProfileName();
    // A new colour space (the caller's) of the current choice, see above.
    static vov::color::_colorspace* getCurrentMonitorProfile();

    static void setCurrentMonitorProfile(const QString& path);
    // Stores the list as "ICC Profiles/ICCProfilesList", then current as
    // "Settings/ICC Profile".
    static void setMonitorProfileList(const QString& current, const QVariant& list);
    static QStringList getMonitorProfileList();
    // Empties the list; the current choice stays.
    static void clearMonitorProfile();

    // The folder the profile dialog starts in for the type (see
    // _cms_profile_dialog); empty for an unknown type.
    static QString profileFolder(_profile_type type);

    // The stand-ins for a display without a profile, in order of preference.
    static QStringList fallbackProfileNames();

private:
    explicit _cms_profile(std::string data) : m_data(std::move(data)) {}

    std::string m_data;
};
