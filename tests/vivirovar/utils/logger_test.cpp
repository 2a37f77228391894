/*
 * Checks the file logger and the logger slot. Lines are appended after existing text with a ctime
 * prefix, wide text is written as UTF-8, and a file that can't be opened loses lines without
 * throwing. The installed logger decides where lines go. RecordingLogger with a deletion counter
 * shows that the slot deletes a replaced or unregistered logger, but not one that is installed
 * twice.
 */
#include "vivirovar/utils/logger.h"

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "vivirovar/utils/logger_test_support.h"

namespace {

namespace logger = vov::utils::logger;
using vov_test::read_lines;
using vov_test::RecordingLogger;

// A line without an image: time, then "-" for dump name, width and height.
bool is_plain_line(const std::string& line, const std::string& text) {
    return vov_test::is_log_line(line, "-", "-", "-", text);
}

class LoggerFile : public ::testing::Test {
protected:
    // Empties the slot after each test, so the file logger does not outlive folder or reach the
    // next test.
    void TearDown() override { logger::unregister_logger(); }
    std::string log_path() const { return folder.path() + "/trace.log"; }
    vov_test::TempFolder folder;
};

TEST_F(LoggerFile, AppendsOneLinePerCallAfterExistingText) {
    { std::ofstream(log_path()) << "earlier run\n"; }
    // The file already holds a line, so the logger must append to it, not truncate it.
    logger::register_logger(logger::create_filelogger(log_path(), ""));

    struct Case { std::wstring wide; std::string narrow; std::vector<std::string> lines; };
    const Case kCases[] = {
        {L"", "Opening scene.tif", {"Opening scene.tif"}},
        // Texts are not escaped; quotes and braces stay as they are.
        {L"", "Can't read '{0}' 100%", {"Can't read '{0}' 100%"}},
        // Wide texts arrive as UTF-8.
        {L"caf\u00e9 \u00b0C", "", {"caf\xC3\xA9 \xC2\xB0" "C"}},
        // Line breaks in a text span several lines of the file.
        {L"", "first\nsecond", {"first", "second"}},
    };
    std::vector<std::string> expected = {"earlier run"};
    // After each call the whole file is read back. Earlier lines must be unchanged and exactly the
    // new ones added, and the result becomes the expected prefix for the next case.
    for (const auto& c : kCases) {
        // An empty wide text selects the narrow overload.
        if (!c.wide.empty()) logger::log(c.wide); else logger::log(c.narrow);
        const auto lines = read_lines(log_path());
        ASSERT_EQ(lines.size(), expected.size() + c.lines.size()) << c.narrow;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin()));
        const std::string& first = lines[expected.size()];
        EXPECT_TRUE(is_plain_line(first, c.lines[0])) << first;
        // Only the first line of a text carries the time prefix; later lines are written bare. So
        // "first\nsecond" gives a prefixed "first" and then a plain "second".
        for (std::size_t k = 1; k < c.lines.size(); ++k)
            EXPECT_EQ(lines[expected.size() + k], c.lines[k]);
        expected = lines;
    }
}

TEST_F(LoggerFile, UnwritableFileLosesLinesAndKeepsTrying) {
    const std::string dir = folder.path() + "/later";
    const std::string path = dir + "/trace.log";
    // The folder of the log file does not exist yet, so the first line is dropped. The logger
    // tries the file again on later calls, so "kept" ends up as the only line.
    logger::register_logger(logger::create_filelogger(path, ""));
    EXPECT_NO_THROW(logger::log("lost"));
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    logger::log("kept");
    const auto lines = read_lines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(is_plain_line(lines[0], "kept")) << lines[0];
}

TEST_F(LoggerFile, LinesGoWhereTheInstalledLoggerWrites) {
    const std::string first = folder.path() + "/first.log";
    const std::string second = folder.path() + "/second.log";
    logger::register_logger(logger::create_filelogger(first, ""));
    logger::log("one");
    logger::register_logger(logger::create_filelogger(second, ""));
    logger::log("two");
    // With the slot empty, "three" goes nowhere. first.log keeps its one line, and second.log gets
    // nothing more.
    logger::unregister_logger();
    logger::log("three");
    EXPECT_EQ(read_lines(first).size(), 1u);
    const auto lines = read_lines(second);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(is_plain_line(lines[0], "two")) << lines[0];
}

TEST(LoggerSlot, OwnsTheInstalledLogger) {
    int deleted = 0;
    auto* first = new RecordingLogger(&deleted);
    logger::register_logger(first);
    // Installing the same logger again keeps it alive.
    logger::register_logger(first);
    EXPECT_EQ(deleted, 0);
    logger::log(std::string("narrow"));
    logger::log(std::wstring(L"wide \u00e9"));
    EXPECT_EQ(first->lines, (std::vector<std::string>{"narrow", "wide \xC3\xA9"}));

    // Replacing the logger deletes the old one and unregistering deletes the current one, so the
    // counter goes from 0 to 1 and then to 2.
    logger::register_logger(new RecordingLogger(&deleted));
    EXPECT_EQ(deleted, 1);
    logger::unregister_logger();
    EXPECT_EQ(deleted, 2);
    // An empty slot takes every call without effect.
    EXPECT_NO_THROW(logger::log("nobody listens"));
    EXPECT_NO_THROW(logger::unregister_logger());
}

}  // namespace

