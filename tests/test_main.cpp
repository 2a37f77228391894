// Entry point of the test programs: the process takes its locale from the
// environment, as the editor does, so that tests run under LC_ALL show that
// numbers in texts never follow the user's locale.

#include <clocale>
#include <locale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!std::setlocale(LC_ALL, "")) std::setlocale(LC_ALL, "C.UTF-8");
    try {
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error&) {
        // An unknown locale in the environment: keep the classic one.
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
