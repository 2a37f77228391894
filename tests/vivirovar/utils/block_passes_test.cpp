#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "vivirovar/utils/block_passes.h"

namespace {

using vov::utils::G_PARALLEL_BLOCK_BYTES;

// Sizes on both sides of the parallel threshold, with a tail shorter than a
// chunk, and offsets that leave the blocks unaligned.
struct Case {
    std::size_t bytes;
    std::size_t offset;
};
const Case kCases[] = {
    {0, 0},
    {1, 3},
    {4097, 1},
    {G_PARALLEL_BLOCK_BYTES - 1, 0},
    {G_PARALLEL_BLOCK_BYTES, 0},
    {G_PARALLEL_BLOCK_BYTES + 3, 5},
    {3 * G_PARALLEL_BLOCK_BYTES + 12345, 2},
};

// True when every byte of [from, to) of v is `value`.
bool all_are(const std::vector<unsigned char>& v, std::size_t from, std::size_t to, unsigned char value) {
    if (from >= to) return true;
    const std::vector<unsigned char> want(to - from, value);
    return std::memcmp(v.data() + from, want.data(), want.size()) == 0;
}

// Each pass writes exactly its block, on one thread and on several.
TEST(BlockPasses, CopyAndClearTouchExactlyTheirBlock) {
    std::size_t largest = 0;
    for (const auto& c : kCases) largest = std::max(largest, c.bytes + c.offset + 7);
    std::vector<unsigned char> src(largest);
    for (std::size_t i = 0; i < largest; ++i) src[i] = static_cast<unsigned char>(i * 131 + i / 4099);
    for (const int threads : {1, 4}) {
        tbb::task_arena arena(threads);
        for (const auto& c : kCases) {
            SCOPED_TRACE(::testing::Message() << c.bytes << " bytes at " << c.offset << ", "
                                              << threads << " threads");
            const std::size_t span = c.bytes + c.offset + 7;
            std::vector<unsigned char> dst(span, 0xa5);
            arena.execute([&] { vov::utils::copy_block(dst.data() + c.offset, src.data() + 2, c.bytes); });
            EXPECT_EQ(std::memcmp(dst.data() + c.offset, src.data() + 2, c.bytes), 0);
            EXPECT_TRUE(all_are(dst, 0, c.offset, 0xa5));
            EXPECT_TRUE(all_are(dst, c.offset + c.bytes, span, 0xa5));

            arena.execute([&] { vov::utils::clear_block(dst.data() + c.offset, c.bytes); });
            EXPECT_TRUE(all_are(dst, c.offset, c.offset + c.bytes, 0));
            EXPECT_TRUE(all_are(dst, 0, c.offset, 0xa5));
            EXPECT_TRUE(all_are(dst, c.offset + c.bytes, span, 0xa5));
        }
    }
}

// Faulting in pages leaves what the block holds as it was, whatever its
// size and alignment, on one thread and on several.
TEST(BlockPasses, FaultInKeepsTheContents) {
    const std::size_t largest = 3 * G_PARALLEL_BLOCK_BYTES + 12345 + 5;
    std::vector<unsigned char> block(largest);
    for (std::size_t i = 0; i < largest; ++i) block[i] = static_cast<unsigned char>(i * 7 + i / 4093);
    const std::vector<unsigned char> before = block;
    for (const int threads : {1, 4}) {
        tbb::task_arena arena(threads);
        for (const auto& c : kCases) {
            SCOPED_TRACE(::testing::Message() << c.bytes << " bytes at " << c.offset << ", "
                                              << threads << " threads");
            arena.execute([&] { vov::utils::fault_in_block(block.data() + c.offset, c.bytes); });
            EXPECT_EQ(block, before);
        }
    }
}

}  // namespace
