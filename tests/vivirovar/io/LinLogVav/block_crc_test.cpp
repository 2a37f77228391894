#include "vivirovar/io/LinLogVav/block_crc.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace {

using vov::iVav::block_crc;

TEST(VavBlockCrc, IsTheStandardCrc32) {
    EXPECT_EQ(block_crc("123456789"), 0xCBF43926u);
    EXPECT_EQ(block_crc(""), 0u);
}

// Blocks from a few bytes to several megabytes, which are summed in pieces,
// against one pass of zlib's crc32, on every thread and on one.
TEST(VavBlockCrc, LargeBlocksSumAsInOnePass) {
    for (const std::size_t size : {std::size_t(1), std::size_t(4095), std::size_t(1) << 20,
                                   (std::size_t(1) << 20) + 1, (std::size_t(3) << 20) + 12345}) {
        SCOPED_TRACE(size);
        std::string block(size, '\0');
        std::uint32_t seed = std::uint32_t(size);
        for (char& c : block) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        const auto one_pass =
            std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(block.data()), block.size()));
        EXPECT_EQ(block_crc(block), one_pass);
        std::uint32_t alone = 0;
        tbb::task_arena(1).execute([&] { alone = block_crc(block); });
        EXPECT_EQ(alone, one_pass);
    }
}

}  // namespace
