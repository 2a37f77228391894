// The display profile a colour manager publishes on X11: the root window's
// "_ICC_PROFILE" property. Runs under Xvfb on the xcb platform as its own
// ctest entry (see CMakeLists.txt); elsewhere it is skipped.

#include "core/display/system_display_profile.h"

#include <cstdlib>
#include <string>

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "editor/support/display_profile_double.h"
#include "support/files.h"

namespace {

// Sets (or with empty bytes deletes) the root window's property.
void publish(xcb_connection_t* c, const std::string& bytes) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    static const char kName[] = "_ICC_PROFILE";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(kName) - 1, kName), nullptr);
    ASSERT_NE(atom, nullptr);
    if (bytes.empty())
        xcb_delete_property(c, root, atom->atom);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
                            uint32_t(bytes.size()), bytes.data());
    std::free(atom);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

TEST(X11DisplayProfileEnv, TheRootWindowsProfileIsTheDisplaysProfile) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "not on X11";
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    ::unsetenv(_system_display_profile::environment_variable());

    const std::string adobe = vov_test::read_file(vov_test::kColordAdobeRGB.toStdString());
    ASSERT_FALSE(adobe.empty());
    publish(x11->connection(), adobe);
    const QString path = _system_display_profile().display_profile_path();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(vov_test::read_file(path.toStdString()), adobe);

    // A new profile replaces the kept copy; none published means none.
    const std::string srgb = vov_test::read_file(vov_test::kColordSRGB.toStdString());
    publish(x11->connection(), srgb);
    EXPECT_EQ(vov_test::read_file(_system_display_profile().display_profile_path().toStdString()),
              srgb);
    publish(x11->connection(), std::string());
    EXPECT_TRUE(_system_display_profile().display_profile_path().isEmpty());
}

}  // namespace
