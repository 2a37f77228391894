#include "vivirovar/init.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "vivirovar/color.h"
#include "vivirovar/sysinfo.h"
#include "vivirovar/utils/locus.h"
#include "vivirovar/utils/logger.h"
#include "vivirovar/utils/logger_test_support.h"

namespace {

namespace logger = vov::utils::logger;
using namespace vov::color;

constexpr const char* kGreeting = "Initializing VOV library version 4.10.22.4387";

// A colour on the boundary at hue 0 needs both the graph and the locus.
void expect_conversions_work() {
    _ch boundary(_ef(0.5f, 0.f), -1.f);
    EXPECT_GT(boundary.values[0], 0.5f);
    EXPECT_LT(boundary.values[0], 0.6f);
    EXPECT_FLOAT_EQ(boundary.values[1], 0.f);
    const _colorconverter xyz_to_ch(G_CCS_XYZ, G_CCS_ch);
    _colorbase white(G_CCS_XYZ, 0.95047f, 1.f, 1.08883f), out;
    xyz_to_ch(white, out, -1.f);
    EXPECT_LT(std::fabs(out.values[0]), 1e-2f);
}

TEST(LibraryVersion, IsTheReleaseText) { EXPECT_EQ(vov::get_library_version(), "4.10.22.4387"); }

TEST(SysInfo, AnswersAsAPlainProcessor) {
    vov::sysinfo::init();
    EXPECT_FALSE(vov::sysinfo::have_mmx());
    EXPECT_FALSE(vov::sysinfo::have_sse());
    EXPECT_FALSE(vov::sysinfo::have_sse2());
    EXPECT_FALSE(vov::sysinfo::have_sse3());
    EXPECT_EQ(vov::sysinfo::cpus(), 1);
}

// Without "ZUZ_LOG_FILE" start-up keeps the installed logger and greets it;
// a second start-up keeps converters made before it working.
TEST(LibraryStartup, RepeatsOnlyTheGreeting) {
    if (const char* file = std::getenv("ZUZ_LOG_FILE"); file && *file)
        GTEST_SKIP() << "ZUZ_LOG_FILE is set in this environment";
    auto* recorder = new vov_test::RecordingLogger;
    logger::register_logger(recorder);
    vov::init();
    const auto* locus = vov::utils::locus::_locus_polar::get();
    ASSERT_NE(locus, nullptr);
    const _colorconverter kept(G_CCS_vav, G_CCS_ch);
    expect_conversions_work();

    vov::init();
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{kGreeting, kGreeting}));
    // The locus is the one readers already hold, and old converters still run.
    EXPECT_EQ(vov::utils::locus::_locus_polar::get(), locus);
    _colorbase in(G_CCS_vav, 0.5f, 0.2f, 0.f), out;
    kept(in, out, 1.f);
    EXPECT_EQ(out.ccs, G_CCS_ch);
    EXPECT_GT(out.values[0], 0.f);
    expect_conversions_work();
    logger::unregister_logger();
}

// Run with "ZUZ_LOG_FILE" naming a file (see tests/env/logger.cmake).
TEST(LibraryStartupEnv, GreetsTheLogFileOnEveryStartup) {
    const char* path = std::getenv("ZUZ_LOG_FILE");
    ASSERT_TRUE(path && *path);
    { std::ofstream(path, std::ios::binary) << "kept from before\n"; }
    vov::init();
    vov::init();
    const auto lines = vov_test::read_lines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "kept from before");
    EXPECT_TRUE(vov_test::is_log_line(lines[1], "-", "-", "-", kGreeting)) << lines[1];
    EXPECT_TRUE(vov_test::is_log_line(lines[2], "-", "-", "-", kGreeting)) << lines[2];
    expect_conversions_work();
    logger::unregister_logger();
}

// Run with only "ZUZ_DUMP_DIR" set: no file logger replaces the installed one.
TEST(LibraryStartupEnv, DumpFolderAloneInstallsNoLogger) {
    ASSERT_EQ(std::getenv("ZUZ_LOG_FILE"), nullptr);
    ASSERT_NE(std::getenv("ZUZ_DUMP_DIR"), nullptr);
    int deleted = 0;
    auto* recorder = new vov_test::RecordingLogger(&deleted);
    logger::register_logger(recorder);
    vov::init();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(recorder->lines, std::vector<std::string>{kGreeting});
    logger::unregister_logger();
}

}  // namespace
