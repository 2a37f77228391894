// The editor as `cmake --install` lays it out, in a prefix of its own
// outside the build tree: it runs the camera raw decoder installed beside
// it, and never the one the build wrote. Registered as its own ctest entry
// under Xvfb (the program shows its window).

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/support/editor_program.h"
#include "support/command.h"
#include "support/synthetic_dng.h"
#include "support/temp_folder.h"

namespace {

// The installed editor run on the files, saving a picture of its window and
// quitting; what it printed on standard error.
editor_test::ProgramRun runInstalled(const QString& program, const QStringList& files, const QString& picture) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("AROZEZOR_SCREENSHOT", picture);
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    return editor_test::runProgram(program, files, env, 240000);
}

}  // namespace

TEST(InstalledProgramEnv, WithoutItsDecoderItSaysSoAndRunsNothingOfTheBuild) {
    vov_test::TempFolder prefix;
    ASSERT_FALSE(prefix.path().empty());
    const auto installed = vov_test::run_command(std::string(VOV_CMAKE_COMMAND) + " --install " +
                                                 vov_test::quoted(VOV_TEST_BUILD_DIR) + " --prefix " +
                                                 vov_test::quoted(prefix.path()) + " 2>&1");
    ASSERT_EQ(installed.status, 0) << installed.out;
    const QString bin = QString::fromStdString(prefix.path()) + "/bin";
    const QString program = bin + "/REV Arozezor";
    const QString decoder = bin + "/vov_raw_decoder";
    ASSERT_TRUE(QFile::exists(program));
    ASSERT_TRUE(QFile::exists(decoder));

    vov_test::TempFolder photos;
    const QString dng = QString::fromStdString(photos.path()) + "/shot.dng";
    std::ofstream(dng.toStdString(), std::ios::binary) << vov_test::synthetic_dng({});
    const QString picture = QString::fromStdString(photos.path()) + "/window.png";

    // With its decoder the installed editor opens the raw file.
    const auto opened = runInstalled(program, {dng}, picture);
    EXPECT_EQ(opened.exitCode, 0) << opened.errors.toStdString();
    EXPECT_FALSE(opened.errors.contains("Error:")) << opened.errors.toStdString();

    // Without it, it says so, naming where the decoder belongs.
    ASSERT_TRUE(QFile::remove(decoder));
    const auto refused = runInstalled(program, {dng}, picture);
    EXPECT_EQ(refused.exitCode, 0) << refused.errors.toStdString();
    EXPECT_TRUE(refused.errors.contains("Can't start the camera raw decoder '" + decoder +
                                        "': the camera raw decoder is not installed beside the program"))
        << refused.errors.toStdString();
}
