// The temporary swap file: positioned bytes come back unchanged, the swap
// record of an image state restores its planes bit for bit, failures are
// reported with their texts.

#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "core/files/file_serializer.h"
#include "support/error_text.h"
#include "support/small_file_limit.h"

namespace {

// Returns the raw pointer from create() owned by a unique_ptr, so each test's serializer is
// destroyed at scope end; FileLeavesTheDiskWithItsSerializer shows that destruction also removes
// its file from disk.
std::unique_ptr<_file_serializer> make() { return std::unique_ptr<_file_serializer>(_file_serializer::create()); }

// Writes count values of T as raw bytes from position; the serializer moves position on by count *
// sizeof(T), so one int32 advances it by 4 and the next put lands right after it.
template <typename T>
void put(_file_serializer& file, const T* values, size_t count, size_t& position) {
    file.write(reinterpret_cast<const unsigned char*>(values), count * sizeof(T), position);
}

// Mirror of put: reads count * sizeof(T) bytes at position into values, advancing position the
// same way, so a get sequence matching the put sequence walks the record in step.
template <typename T>
void get(_file_serializer& file, T* values, size_t count, size_t& position) {
    file.read(reinterpret_cast<unsigned char*>(values), count * sizeof(T), position);
}

// Starting the write at 300 makes the file 1300 bytes long, so the unwritten 300 bytes before the
// data count towards get_size.
TEST(FileSerializer, BytesComeBackFromTheirPosition) {
    auto file = make();
    std::vector<unsigned char> bytes(1000);
    // Values run 0, 1, … 255 and wrap back to 0, so bytes[i] sits at file offset 300 + i; bytes[9]
    // is at 309 and bytes[13] at 313.
    std::iota(bytes.begin(), bytes.end(), 0);
    size_t position = 300;
    file->write(bytes.data(), bytes.size(), position);
    EXPECT_EQ(position, 1300u);
    EXPECT_EQ(file->get_size(), 1300u);

    std::vector<unsigned char> back(bytes.size());
    position = 300;
    file->read(back.data(), back.size(), position);
    EXPECT_EQ(position, 1300u);
    EXPECT_EQ(back, bytes);

    // A later write over part of it changes only that part.
    const unsigned char patch[3] = {0xAA, 0xBB, 0xCC};
    // The patch covers offsets 310 to 312; reading five bytes from 309 takes one untouched byte on
    // each side, showing the neighbours keep their values.
    position = 310;
    file->write(patch, 3, position);
    position = 309;
    unsigned char window[5];
    file->read(window, 5, position);
    EXPECT_EQ(std::vector<unsigned char>(window, window + 5),
              (std::vector<unsigned char>{bytes[9], 0xAA, 0xBB, 0xCC, bytes[13]}));
}

// The swap record of an image state: int32 width, int32 height, float B0,
// then the planes b, e and f, native byte order, no header.
TEST(FileSerializer, SwapRecordRestoresPlanesBitExactly) {
    // A 37 by 23 image gives 851 floats per plane.
    const int32_t w = 37, h = 23;
    const float B0 = 0.18f;
    std::vector<float> planes[3];
    for (int p = 0; p < 3; ++p) {
        planes[p].resize(size_t(w) * h);
        for (size_t i = 0; i < planes[p].size(); ++i)
            planes[p][i] = std::ldexp(float(i % 97) - 48.0f, int(i % 41) - 20) / float(p + 3);
    }
    // Values a conversion through text or rounding would not keep.
    planes[0][0] = std::numeric_limits<float>::denorm_min();
    // -0.0f compares equal to 0.0f and NaN equals nothing, so only the bitwise memcmp below can
    // tell whether these values survived.
    planes[1][1] = -0.0f;
    planes[2][2] = std::numeric_limits<float>::infinity();
    planes[2][3] = std::numeric_limits<float>::quiet_NaN();

    auto file = make();
    size_t position = 0;
    put(*file, &w, 1, position);
    put(*file, &h, 1, position);
    put(*file, &B0, 1, position);
    for (const auto& plane : planes) put(*file, plane.data(), plane.size(), position);
    // 12 header bytes (width, height and B0, four bytes each) plus three planes of four-byte
    // floats: 12 + 12 * 851 = 10224 bytes.
    EXPECT_EQ(file->get_size(), 12u + 12u * size_t(w) * h);
    EXPECT_EQ(position, file->get_size());

    int32_t w2 = 0, h2 = 0;
    float B02 = 0;
    position = 0;
    get(*file, &w2, 1, position);
    get(*file, &h2, 1, position);
    get(*file, &B02, 1, position);
    ASSERT_EQ(w2, w);
    ASSERT_EQ(h2, h);
    // Compared with memcmp so the float is checked bit for bit, not by value.
    EXPECT_EQ(std::memcmp(&B02, &B0, sizeof B0), 0);
    for (const auto& plane : planes) {
        // The plane buffer is sized from the width and height just read back, as a reader of the
        // record has to size it.
        std::vector<float> back(size_t(w2) * h2);
        get(*file, back.data(), back.size(), position);
        EXPECT_EQ(std::memcmp(back.data(), plane.data(), plane.size() * sizeof(float)), 0);
    }
}

// Reading 8 bytes from offset 4 of an 8-byte file would need bytes 4 to 11, four past the end: the
// read throws and position stays at 4. Offset 100 lies wholly past the end.
TEST(FileSerializer, ReadingPastTheEndFails) {
    auto file = make();
    const unsigned char bytes[8] = {};
    size_t position = 0;
    file->write(bytes, 8, position);
    unsigned char back[8];
    position = 4;
    EXPECT_EQ(vov_test::what_of([&] { file->read(back, 8, position); }), "Can't read temporary file");
    EXPECT_EQ(position, 4u);
    position = 100;
    EXPECT_EQ(vov_test::what_of([&] { file->read(back, 1, position); }), "Can't read temporary file");
}

TEST(FileSerializer, RangesTheFileCannotHoldAreRefused) {
    auto file = make();
    unsigned char byte = 0;
    struct Case {
        size_t position;
        size_t length;
    };
    // Each case overflows a different way: max - 1 plus 4 wraps size_t; INT64_MAX + 1 is beyond
    // int64 even with length 0; INT64_MAX plus one byte ends past int64. Every refusal leaves
    // position untouched.
    const Case cases[] = {
        {std::numeric_limits<size_t>::max() - 1, 4},
        {size_t(std::numeric_limits<int64_t>::max()) + 1, 0},
        {size_t(std::numeric_limits<int64_t>::max()), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        size_t position = c.position;
        EXPECT_EQ(vov_test::what_of([&] { file->write(&byte, c.length, position); }),
                  "Temporary file range out of bounds");
        EXPECT_EQ(vov_test::what_of([&] { file->read(&byte, c.length, position); }),
                  "Temporary file range out of bounds");
        EXPECT_EQ(position, c.position);
    }
}

// A file-size limit stands for a full disk: the write stops short.
TEST(FileSerializer, ShortWriteIsAnError) {
    auto file = make();
    std::vector<unsigned char> bytes(8192, 7);
    size_t position = 0;
    std::string error;
    {
        // The 4096-byte limit lets only half of the 8192 bytes land; the write throws and position
        // stays 0, so the partial range is not counted as written.
        vov_test::SmallFileLimit full(4096);
        error = vov_test::what_of([&] { file->write(bytes.data(), bytes.size(), position); });
    }
    EXPECT_EQ(error, "Error writing bytes to file");
    EXPECT_EQ(position, 0u);
}

TEST(FileSerializer, ClosedFileNeitherReadsNorWrites) {
    auto file = make();
    unsigned char byte = 1;
    size_t position = 0;
    file->write(&byte, 1, position);
    // After close both calls throw; open() brings back the same file, since the byte 1 written
    // before close is read back afterwards.
    file->close();
    position = 0;
    EXPECT_EQ(vov_test::what_of([&] { file->write(&byte, 1, position); }), "Error writing bytes to file");
    EXPECT_EQ(vov_test::what_of([&] { file->read(&byte, 1, position); }), "Can't read temporary file");
    file->open();
    byte = 0;
    file->read(&byte, 1, position);
    EXPECT_EQ(byte, 1);
}

TEST(FileSerializer, FileLeavesTheDiskWithItsSerializer) {
    auto file = make();
    // get_filename gives a wide string, converted here to check the file on disk before and after
    // the serializer is destroyed.
    const QString name = QString::fromStdWString(file->get_filename());
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(name));
    file.reset();
    EXPECT_FALSE(QFileInfo::exists(name));
}

// A directly constructed serializer has no file behind it: size 0, empty name, and a read throws
// the same error as a read past the end.
TEST(FileSerializer, UnopenedSerializerMakesNoFile) {
    _file_serializer unopened;
    EXPECT_EQ(unopened.get_size(), 0u);
    EXPECT_TRUE(unopened.get_filename().empty());
    unsigned char byte = 0;
    size_t position = 0;
    EXPECT_EQ(vov_test::what_of([&] { unopened.read(&byte, 1, position); }), "Can't read temporary file");
}

}  // namespace
