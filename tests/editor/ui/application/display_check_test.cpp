// Whether the editor finds a display before Qt would abort without one.

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ui/application/display_check.h"

namespace {

// Sets (or, for nullopt, removes) an environment variable for the scope.
class ScopedEnv {
public:
    // Reads the current value before changing it so the destructor can put it back; the third
    // argument 1 to setenv overwrites any existing value.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        // Copied into a std::string at once, because the pointer getenv returns may not survive
        // the setenv or unsetenv that follows.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Kept as the pointer passed in, so the name must outlive the object; every caller here passes
    // a string literal.
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace

TEST(DisplayCheck, NamesWhatIsMissing) {
    struct Case {
        const char* name;
        std::optional<std::string> platform, display, wayland;
        const char* says;  // nullptr: a display is there
    };
    // An empty DISPLAY counts as none, and asking for xcb ignores a Wayland socket. The case with
    // an X server that does not answer expects the display's name quoted in the message.
    const Case kCases[] = {
        {"offscreen needs none", "offscreen", std::nullopt, std::nullopt, nullptr},
        {"no display at all", std::nullopt, std::nullopt, std::nullopt, "needs a graphical display"},
        {"empty DISPLAY", std::nullopt, "", std::nullopt, "needs a graphical display"},
        {"xcb asked, only Wayland there", "xcb", std::nullopt, "wayland-0", "needs a graphical display"},
        {"X server that does not answer", std::nullopt, ":977", std::nullopt, "cannot open the display \":977\""},
        {"Wayland", std::nullopt, std::nullopt, "wayland-0", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case sets all three variables, removing the absent ones, and all three are restored
        // in reverse order when the iteration ends.
        ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        const std::string message = missingDisplayMessage().toStdString();
        if (c.says)
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        else
            EXPECT_EQ(message, "");
    }
}
