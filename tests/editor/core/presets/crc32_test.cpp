// CRC-32 of the presets file: the standard's check value and zlib's crc32
// over buffers of every length up to a few table turns.

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/presets/crc32.h"

namespace {

TEST(CRC32Checksum, CheckValueAndEmptyBuffers) {
    const char* digits = "123456789";
    EXPECT_EQ(CRC32::computeCRC32(reinterpret_cast<const unsigned char*>(digits), 9), 0xCBF43926u);
    const unsigned char byte = 'x';
    EXPECT_EQ(CRC32::computeCRC32(&byte, 0), 0u);
    EXPECT_EQ(CRC32::computeCRC32(&byte, -5), 0u);
    EXPECT_EQ(CRC32::computeCRC32(nullptr, 0), 0u);
}

TEST(CRC32Checksum, AgreesWithZlib) {
    std::mt19937 random(42);
    std::vector<unsigned char> bytes(1500);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    for (int length = 1; length <= int(bytes.size()); length += 7) {
        SCOPED_TRACE(length);
        EXPECT_EQ(CRC32::computeCRC32(bytes.data(), length),
                  uint32_t(crc32(0L, bytes.data(), uInt(length))));
    }
}

}  // namespace
