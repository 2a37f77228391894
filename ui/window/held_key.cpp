/*
 * Asks the X server for the current keymap and tests the bit of the released key. Built without
 * XCB, for a synthetic event, or without an X11 interface, it returns false.
 */
#include "ui/window/held_key.h"

#include <cstdlib>

#include <QGuiApplication>
#include <QKeyEvent>

#ifdef VOV_EDITOR_HAS_XCB
#include <xcb/xcb.h>
#endif

bool keyStillDown(const QKeyEvent& release) {
#ifdef VOV_EDITOR_HAS_XCB
    // On X11 the native scan code is the key's keycode (8 to 255).
    const quint32 code = release.nativeScanCode();
    if (release.spontaneous() && code > 0 && code < 256) {
        if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t* connection = x11->connection();
            xcb_query_keymap_reply_t* keymap =
                xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
            if (!keymap) return false;
            // The keymap is a bitmap of keycodes, eight to a byte; for example code 38 is bit 6 of
            // byte 4.
            const bool down = keymap->keys[code / 8] & (1u << (code % 8));
            std::free(keymap);
            return down;
        }
    }
#endif
    (void)release;
    return false;
}
