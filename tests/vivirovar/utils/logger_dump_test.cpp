// Log lines that come with images, and the dumps of internal images.

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/internal_image_dump.h"
#include "vivirovar/utils/logger.h"
#include "vivirovar/utils/logger_test_support.h"

namespace {

namespace logger = vov::utils::logger;
using vov::image::_internal_image;
using vov::image::_internal_image_meta;
using vov_test::is_log_line;
using vov_test::read_lines;

// Channel b holds seed, seed+1 and so on. A 4x3 image with seed 1 holds 1 to 12, and a 2x5 image
// with seed 100 holds 100 to 109, so one image's dump can't pass for another's.
std::unique_ptr<_internal_image> internal_image(int width, int height, float seed) {
    auto image = std::make_unique<_internal_image>(new _internal_image_meta(width, height, 0.5f));
    float* b = image->channelb().data();
    for (int i = 0; i < width * height; ++i) b[i] = seed + static_cast<float>(i);
    return image;
}

// A bitmap of the given size, for cases where the logger reports a size but writes no dump.
std::unique_ptr<vov::image::_bitmap_image_uint8> bitmap_image(int width, int height) {
    return std::make_unique<vov::image::_bitmap_image_uint8>(new vov::image::_bitmap_image_meta(
        width, height, vov::color::_colorspace_sRGB::create(true)));
}

// The image read back from a dump file has the planes of the original.
void expect_dump_of(const std::string& path, const _internal_image& image) {
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // Only channel b is compared, byte for byte over width times height floats. A failing ASSERT
    // here returns from this helper only, and the calling test goes on.
    const std::unique_ptr<_internal_image> back(vov::image::restore_internal(in));
    ASSERT_EQ(back->channelb().size(), image.channelb().size());
    EXPECT_EQ(std::memcmp(back->channelb().data(), image.channelb().data(),
                          static_cast<std::size_t>(image.channelb().size()) * sizeof(float)),
              0);
}

// Each test gets its own temporary folder. TearDown empties the slot so that a file logger never
// reaches the next test.
class LoggerImages : public ::testing::Test {
protected:
    void TearDown() override { logger::unregister_logger(); }
    std::string log_path() const { return folder.path() + "/trace.log"; }
    std::string dump_dir() const { return folder.path() + "/dumps"; }
    vov_test::TempFolder folder;
};

TEST_F(LoggerImages, InternalImagesAreDumpedInOrder) {
    // The dump folder must exist before the first image is logged, because a failed dump ends
    // dumping.
    ASSERT_EQ(mkdir(dump_dir().c_str(), 0700), 0);
    logger::register_logger(logger::create_filelogger(log_path(), dump_dir()));
    const auto first = internal_image(4, 3, 1.f);
    const auto second = internal_image(2, 5, 100.f);
    const auto bitmap = bitmap_image(7, 6);
    // Dump numbers count dumped images only. first takes 0.bin, the bitmap and the plain line take
    // none, so second gets 1.bin and no 2.bin exists.
    logger::log("first", *first);
    logger::log("a bitmap", *bitmap);
    logger::log("no image");
    logger::log(std::wstring(L"second \u00e9"), *second);

    const auto lines = read_lines(log_path());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(is_log_line(lines[0], "0.bin", "4", "3", "first")) << lines[0];
    // Bitmaps give their size but are not dumped.
    EXPECT_TRUE(is_log_line(lines[1], "-", "7", "6", "a bitmap")) << lines[1];
    EXPECT_TRUE(is_log_line(lines[2], "-", "-", "-", "no image")) << lines[2];
    // The wide text arrives as UTF-8, with é as the two bytes C3 A9.
    EXPECT_TRUE(is_log_line(lines[3], "1.bin", "2", "5", "second \xC3\xA9")) << lines[3];
    expect_dump_of(dump_dir() + "/0.bin", *first);
    expect_dump_of(dump_dir() + "/1.bin", *second);
    EXPECT_FALSE(std::filesystem::exists(dump_dir() + "/2.bin"));
}

TEST_F(LoggerImages, AnExistingDumpFileIsReplaced) {
    // A 10000-byte file already holds the first dump name, and numbering still starts at 0.
    ASSERT_EQ(mkdir(dump_dir().c_str(), 0700), 0);
    { std::ofstream(dump_dir() + "/0.bin") << std::string(10000, 'x'); }
    logger::register_logger(logger::create_filelogger(log_path(), dump_dir()));
    const auto image = internal_image(2, 2, 3.f);
    logger::log("again", *image);
    expect_dump_of(dump_dir() + "/0.bin", *image);
    // The 2x2 dump is smaller than the old content, so a size under 10000 shows the file was
    // truncated and not just written over in place.
    EXPECT_LT(std::filesystem::file_size(dump_dir() + "/0.bin"), 10000u);
}

TEST_F(LoggerImages, NoDumpFolderMeansNoDumps) {
    // An empty dump folder turns dumping off without an error line. The image still gives its
    // size, and only the log file is created.
    logger::register_logger(logger::create_filelogger(log_path(), ""));
    logger::log("plain", *internal_image(3, 1, 0.f));
    const auto lines = read_lines(log_path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(is_log_line(lines[0], "-", "3", "1", "plain")) << lines[0];
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"trace.log"});
}

TEST_F(LoggerImages, AFailedDumpIsReportedOnceAndEndsDumping) {
    // The folder does not exist: the first dump fails.
    logger::register_logger(logger::create_filelogger(log_path(), dump_dir()));
    const auto image = internal_image(4, 3, 1.f);
    // This dump fails. Its error line is written before the image's line, which then shows - as
    // its dump name.
    logger::log("asked for a dump", *image);
    ASSERT_EQ(mkdir(dump_dir().c_str(), 0700), 0);
    // The folder now exists, but dumping stays off after the failure. No second error appears, so
    // there are three lines in all.
    logger::log("asked again", *image);

    const auto lines = read_lines(log_path());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(is_log_line(lines[0], "-", "-", "-", "Can't write dump file " + dump_dir() + "/0.bin"))
        << lines[0];
    EXPECT_TRUE(is_log_line(lines[1], "-", "4", "3", "asked for a dump")) << lines[1];
    EXPECT_TRUE(is_log_line(lines[2], "-", "4", "3", "asked again")) << lines[2];
    EXPECT_TRUE(std::filesystem::is_empty(dump_dir()));
}

TEST(LoggerImageSlot, PassesImagesToTheInstalledLogger) {
    // The slot takes this pointer, and unregister_logger deletes it, so recorder is read only
    // before that call.
    auto* recorder = new vov_test::RecordingLogger;
    logger::register_logger(recorder);
    logger::log("narrow", *internal_image(2, 3, 0.f));
    // A bitmap goes through the same image overload as an internal image, and the recorder adds
    // its size as [5x1].
    logger::log(std::wstring(L"wide"), *bitmap_image(5, 1));
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"narrow [2x3]", "wide [5x1]"}));
    logger::unregister_logger();
    // With the slot empty, a line with an image is dropped without an exception.
    EXPECT_NO_THROW(logger::log("nobody", *internal_image(1, 1, 0.f)));
}

// ---------------------------------------------------------------------------
// With the environment of tests/env/logger.cmake

const char* env_or_empty(const char* name) {
    // A missing variable reads as an empty string, so the tests can assert on emptiness instead of
    // on a null pointer.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// ZUZ_LOG_FILE and ZUZ_DUMP_DIR (an existing, empty folder) set.
TEST(LoggerDumpEnv, StartupDumpsAndRestartsNumbering) {
    const std::string log_file = env_or_empty("ZUZ_LOG_FILE");
    const std::string dir = env_or_empty("ZUZ_DUMP_DIR");
    ASSERT_FALSE(log_file.empty());
    ASSERT_FALSE(dir.empty());
    // Starting with no log file and an empty dump folder makes the line count and the dump names
    // depend on this test only.
    std::filesystem::remove(log_file);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto first = internal_image(6, 4, 1.f);
    const auto second = internal_image(3, 2, 50.f);

    // Each init reads the environment, installs a file logger, writes the greeting line and starts
    // dump numbering again at 0.
    vov::init();
    logger::log("first", *first);
    logger::log("second", *second);
    vov::init();
    logger::log("after a new start-up", *second);

    const auto lines = read_lines(log_file);
    const std::string greeting = "Initializing VOV library version 4.10.22.4387";
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(is_log_line(lines[0], "-", "-", "-", greeting)) << lines[0];
    EXPECT_TRUE(is_log_line(lines[1], "0.bin", "6", "4", "first")) << lines[1];
    EXPECT_TRUE(is_log_line(lines[2], "1.bin", "3", "2", "second")) << lines[2];
    EXPECT_TRUE(is_log_line(lines[3], "-", "-", "-", greeting)) << lines[3];
    EXPECT_TRUE(is_log_line(lines[4], "0.bin", "3", "2", "after a new start-up")) << lines[4];
    // The third log reused 0.bin after the second init, so both dump files now hold the second
    // image.
    expect_dump_of(dir + "/0.bin", *second);
    expect_dump_of(dir + "/1.bin", *second);
    logger::unregister_logger();
}

// ZUZ_LOG_FILE set, ZUZ_DUMP_DIR naming a folder that does not exist.
TEST(LoggerDumpEnv, UnwritableFolderIsReportedOnce) {
    const std::string log_file = env_or_empty("ZUZ_LOG_FILE");
    const std::string dir = env_or_empty("ZUZ_DUMP_DIR");
    // The first dump can fail only if ZUZ_DUMP_DIR names a folder that does not exist.
    ASSERT_FALSE(std::filesystem::exists(dir));
    std::filesystem::remove(log_file);
    vov::init();
    const auto image = internal_image(4, 3, 1.f);
    logger::log("first", *image);
    logger::log("second", *image);
    const auto lines = read_lines(log_file);
    // lines[0] is the greeting. The error for 0.bin follows once, and neither image gets a dump
    // name.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(is_log_line(lines[1], "-", "-", "-", "Can't write dump file " + dir + "/0.bin"))
        << lines[1];
    EXPECT_TRUE(is_log_line(lines[2], "-", "4", "3", "first")) << lines[2];
    EXPECT_TRUE(is_log_line(lines[3], "-", "4", "3", "second")) << lines[3];
    logger::unregister_logger();
}

// Only ZUZ_DUMP_DIR set: no logger, so nothing is dumped.
TEST(LoggerDumpEnv, DumpFolderAloneWritesNothing) {
    const std::string dir = env_or_empty("ZUZ_DUMP_DIR");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The slot is emptied first so a logger left by an earlier test in this process cannot take
    // the line. init must then install none.
    logger::unregister_logger();
    vov::init();
    logger::log("not dumped", *internal_image(2, 2, 0.f));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
