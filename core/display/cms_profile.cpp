/*
 * Reads ICC profile files within a size bound, resolves the monitor profile from the user's
 * setting, then the display provider, then the fallback files, and keeps the choice and the
 * profile list in QSettings. getCurrentMonitorProfile tries each candidate through usable_profile
 * and ends at the built-in sRGB, so it returns a colour space even when no file is usable.
 */
#include "core/display/cms_profile.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

#include "core/files/bounded_file.h"
#include "core/display/display_profile_provider.h"
#include "vivirovar/colorspace.h"

namespace {

// QSettings keys in group/key form: the chosen profile, and the list the profile dialog keeps.
constexpr const char kProfileKey[] = "Settings/ICC Profile";
constexpr const char kProfileListKey[] = "ICC Profiles/ICCProfilesList";
constexpr const char kUserProfilesFolder[] = "/.local/share/icc/";
constexpr const char kSystemProfilesFolder[] = "/usr/share/color/icc/";

// The colour space of a profile file, or null when the file is missing or
// is no profile the library can read.
std::unique_ptr<vov::color::_colorspace> usable_profile(const QString& path) {
    // An empty setting stops here, so an unset choice costs no file access.
    if (path.isEmpty() || !QFile::exists(path)) return nullptr;
    try {
        const std::unique_ptr<_cms_profile> profile(_cms_profile::create(path.toStdWString()));
        return std::unique_ptr<vov::color::_colorspace>(
            vov::color::_colorspace_ICC::create(profile->get_profile_data()));
    } catch (const std::exception&) {
        return nullptr;  // a damaged profile falls back like a missing one
    }
}

}  // namespace

_cms_profile* _cms_profile::create(const std::wstring& path) {
    const auto bytes = readBoundedFile(QString::fromStdWString(path), qint64(kMaxProfileBytes));
    // readBoundedFile's empty result covers both a file that cannot be read and one longer than
    // kMaxProfileBytes; the bytes go into the profile unchanged.
    if (!bytes) throw std::runtime_error("Can't open profile data file");
    return new _cms_profile(bytes->toStdString());
}

_cms_profile* _cms_profile::createFromDefaultMonitorProfile() {
    return create(getDefaultMonitorProfileName().toStdWString());
}

QStringList _cms_profile::fallbackProfileNames() {
    return {QStringLiteral("/usr/share/color/icc/colord/sRGB.icc"),
            QStringLiteral("/usr/share/color/icc/sRGB.icc")};
}

QString _cms_profile::getDefaultMonitorProfileName() {
    const QString path = _display_profile_provider::current().display_profile_path();
    if (!path.isEmpty()) return path;
    qWarning("warning: couldn't retrieve monitor profile, falling back to default sRGB profile");
    const QStringList fallbacks = fallbackProfileNames();
    for (const QString& fallback : fallbacks)
        if (QFile::exists(fallback)) return fallback;
    return fallbacks.front();
}

QString _cms_profile::getCurrentMonitorProfileName() {
    const QString chosen = QSettings().value(kProfileKey).toString();
    // Only existence is checked here, not whether the file is a usable profile, so for a damaged
    // file this name can differ from the space getCurrentMonitorProfile returns.
    if (!chosen.isEmpty() && QFile::exists(chosen)) return chosen;
    return getDefaultMonitorProfileName();
}

vov::color::_colorspace* _cms_profile::getCurrentMonitorProfile() {
    const QString chosen = QSettings().value(kProfileKey).toString();
    if (auto space = usable_profile(chosen)) return space.release();
    if (auto space = usable_profile(getDefaultMonitorProfileName())) return space.release();
    return vov::color::_colorspace_sRGB::create(true);
}

void _cms_profile::setCurrentMonitorProfile(const QString& path) {
    QSettings().setValue(kProfileKey, path);
}

void _cms_profile::setMonitorProfileList(const QString& current, const QVariant& list) {
    QSettings settings;
    settings.setValue(kProfileListKey, list);
    settings.setValue(kProfileKey, current);
}

QStringList _cms_profile::getMonitorProfileList() {
    return QSettings().value(kProfileListKey).toStringList();
}

void _cms_profile::clearMonitorProfile() {
    QSettings().setValue(kProfileListKey, QStringList());
}

// For the user type the home folder, with '/' separators, gets the folder suffix appended, e.g.
// "/home/u" becomes "/home/u/.local/share/icc/".
QString _cms_profile::profileFolder(_profile_type type) {
    if (type == USER_PROFILES)
        return QDir::fromNativeSeparators(
                   QStandardPaths::writableLocation(QStandardPaths::HomeLocation)) +
               kUserProfilesFolder;
    if (type == SYSTEM_PROFILES) return kSystemProfilesFolder;
    return QString();
}
