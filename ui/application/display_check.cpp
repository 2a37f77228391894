/*
 * Decides, from environment variables and then one trial X connection, whether Qt will find a
 * display. It returns an explanation for the user, or an empty string when a display is available.
 */
#include "ui/application/display_check.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef VOV_EDITOR_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace {

// Opens and closes a test connection; when built without XCB it assumes the server answers.
bool reachesX11(const QByteArray& display) {
#ifdef VOV_EDITOR_HAS_XCB
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    if (connection) xcb_disconnect(connection);
    return ok;
#else
    (void)display;
    return true;
#endif
}

}  // namespace

QString missingDisplayMessage() {
    // Prefix matching also accepts a platform name followed by options, such as "offscreen:...".
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Platforms that draw into memory or straight onto the hardware.
    for (const char* headless : {"offscreen", "minimal", "vnc", "eglfs", "linuxfb"})
        if (platform.startsWith(headless)) return QString();

    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // Wayland is set and xcb is not forced, so Qt takes Wayland and nothing more is checked.
    if (!wayland.isEmpty() && !platform.startsWith("xcb")) return QString();
    if (x11.isEmpty())
        return QStringLiteral(
            "REV Arozezor needs a graphical display, and none is set (neither DISPLAY nor WAYLAND_DISPLAY). "
            "Start it from a desktop session, or under a virtual X server: xvfb-run -a \"REV Arozezor\" [image]");
    if (!reachesX11(x11))
        return QStringLiteral("REV Arozezor cannot open the display \"%1\": the X server does not answer.")
            .arg(QString::fromLocal8Bit(x11));
    return QString();
}
