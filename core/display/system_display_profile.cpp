/*
 * Finds the path of an ICC profile that describes the display. It tries a file named by an
 * environment variable first, then, in builds with xcb support, the root window's "_ICC_PROFILE"
 * property, whose bytes are written to a fixed cache file. display_profile_path() takes the first
 * source that gives a non-empty path. Each source turns any failure into an empty string rather
 * than an error, so the caller only has to test for emptiness.
 */
#include "core/display/system_display_profile.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

#include "core/display/cms_profile.h"
#include "core/files/file_replacement.h"

#if defined(VOV_EDITOR_HAS_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
// Defined only when both the project's xcb switch and Qt's xcb support are on. Otherwise
// profile_from_x11() further down is the stub that returns an empty path.
#define VOV_READ_X11_PROFILE 1
#endif

namespace {

constexpr const char kEnvironmentVariable[] = "ZUZ_DISPLAY_PROFILE";

QString profile_from_environment() {
    const char* value = std::getenv(kEnvironmentVariable);
    // An unset or empty variable gives no path.
    if (!value || !*value) return {};
    const QString path = QFile::decodeName(QByteArray(value));
    // The value is decoded with the local file-name encoding and kept only if that file exists, so
    // a stale setting falls through to the X11 source.
    return QFile::exists(path) ? path : QString();
}

#ifdef VOV_READ_X11_PROFILE

// Deleter for the unique_ptrs below: xcb allocates its replies with malloc, so they must be
// released with free rather than delete.
struct _free_reply {
    void operator()(void* p) const { std::free(p); }
};

// The bytes of the root window's "_ICC_PROFILE" property, or empty.
QByteArray x11_profile_bytes() {
    // Only a GUI application has a platform (qGuiApp would take any
    // application for one).
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Any platform other than xcb has no X11 root window to read.
    if (!gui || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    const auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // A connection that is already in error would fail every request below, so it is checked up
    // front.
    if (!connection || xcb_connection_has_error(connection)) return {};
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // Only the first screen's root window is consulted; a setup that lists no screens gives no
    // profile.
    if (!screens.rem) return {};
    const xcb_window_t root = screens.data->root;

    static const char kAtomName[] = "_ICC_PROFILE";
    // only_if_exists is 1, so the atom is not created when nobody has interned it and the reply
    // then holds XCB_ATOM_NONE. The length excludes the terminating NUL.
    std::unique_ptr<xcb_intern_atom_reply_t, _free_reply> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof(kAtomName) - 1, kAtomName), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return {};

    // The length argument counts 32-bit units, so kMaxProfileBytes / 4 asks for at most
    // kMaxProfileBytes bytes.
    std::unique_ptr<xcb_get_property_reply_t, _free_reply> property(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         std::uint32_t(_cms_profile::kMaxProfileBytes / 4)),
        nullptr));
    // Only byte-format data is accepted. A non-zero bytes_after means the property is longer than
    // the limit, and it is rejected rather than truncated.
    if (!property || property->format != 8 || property->bytes_after != 0) return {};
    const int length = xcb_get_property_value_length(property.get());
    if (length <= 0) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(property.get())), length);
}

// The property's bytes kept as a file; rewritten only when they changed.
QString profile_from_x11() {
    const QByteArray bytes = x11_profile_bytes();
    if (bytes.isEmpty()) return {};
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/zuz";
    if (!QDir().mkpath(folder)) return {};
    const QString path = folder + "/x11-display-profile.icc";
    QFile existing(path);
    // Sizes are compared before readAll, so a file that cannot match is not read. A file with
    // identical bytes is returned without being written again.
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() &&
        existing.readAll() == bytes)
        return path;
    // Closed so that the replacement does not find the file still open.
    existing.close();
    // A cache file that cannot be replaced gives no path.
    return replace_file(path, bytes) ? path : QString();
}

#else

QString profile_from_x11() { return {}; }

#endif

}  // namespace

// A set variable naming an existing file overrides whatever X11 publishes.
QString _system_display_profile::display_profile_path() const {
    QString path = profile_from_environment();
    if (path.isEmpty()) path = profile_from_x11();
    return path;
}

// Returns the same constant that profile_from_environment() reads, so the name given to callers
// cannot drift from the one actually used.
const char* _system_display_profile::environment_variable() { return kEnvironmentVariable; }
