// The system's display profile as the environment names it. Run as their own
// ctest entries with ZUZ_DISPLAY_PROFILE set (see CMakeLists.txt).

#include "core/display/system_display_profile.h"

#include <cstdlib>

#include <QFile>
#include <gtest/gtest.h>

#include "core/display/cms_profile.h"

namespace {

TEST(SystemDisplayProfileEnv, AnExistingFileNamedByTheEnvironmentIsTheDisplaysProfile) {
    const char* named = std::getenv("ZUZ_DISPLAY_PROFILE");
    ASSERT_NE(named, nullptr);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(named)));
    EXPECT_EQ(_system_display_profile().display_profile_path(), QFile::decodeName(named));
    EXPECT_EQ(_cms_profile::getDefaultMonitorProfileName(), QFile::decodeName(named));
}

// Offscreen there is no X11 root window either: the stand-in is used.
TEST(SystemDisplayProfileEnv, AMissingFileNamedByTheEnvironmentIsNoProfile) {
    const char* named = std::getenv("ZUZ_DISPLAY_PROFILE");
    ASSERT_NE(named, nullptr);
    ASSERT_FALSE(QFile::exists(QFile::decodeName(named)));
    EXPECT_TRUE(_system_display_profile().display_profile_path().isEmpty());
    EXPECT_EQ(_cms_profile::getDefaultMonitorProfileName(),
              _cms_profile::fallbackProfileNames().front());
}

}  // namespace
