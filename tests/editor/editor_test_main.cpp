// Entry point of the editor's tests: the editor's application object on the offscreen
// platform (unless the environment names another, as the OpenGL tests do
// under Xvfb), with HOME and the XDG folders moved into a fresh temporary
// folder so settings, recent-file lists and storage locations never touch
// the user's own. The folder is removed when the tests end.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <new>
#include <sanitizer/lsan_interface.h>
#include <tbb/global_control.h>
#define VOV_LEAK_CHECK_IN_MAIN 1
#endif

#include "ui/application/application.h"

// Process-wide allocations of Qt's platform plug-ins, fontconfig and D-Bus,
// kept until exit on purpose; the leak checker reads this list at start-up.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Core.so\n"
           "leak:libdbus-1.so\n";
}

namespace {

std::filesystem::path make_temporary_home() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arozezor-home-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::setlocale(LC_ALL, "")) std::setlocale(LC_ALL, "C.UTF-8");
    try {
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error&) {
    }

    const auto home = make_temporary_home();
    ::setenv("HOME", home.c_str(), 1);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) ::unsetenv(var);
    const auto runtime = home / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef VOV_LEAK_CHECK_IN_MAIN
    tbb::task_scheduler_handle pool{tbb::attach{}};
#endif

    int status = 0;
    {
        Application app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
#ifdef VOV_LEAK_CHECK_IN_MAIN
    // The leak check runs here, once the library's pool has ended its
    // threads (Qt's ended with the application), rather than at exit, when
    // threads are torn down beside it: the checker's tracer may then crash
    // on a thread that is ending, and fail a run whose tests all passed. The
    // check at exit is then skipped.
    (void)tbb::finalize(pool, std::nothrow);
    __lsan_do_leak_check();
#endif
    return status;
}
