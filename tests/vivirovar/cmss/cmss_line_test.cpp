/*
 * Checks that _cmss_line gives n zeroed, 16-float records laid out from a 16-byte aligned start,
 * and that an unallocatable count throws std::bad_alloc.
 */
#include "vivirovar/cmss/cmss_line.h"

#include <cstdint>
#include <new>

#include <gtest/gtest.h>

namespace {

using vov::cmss::_cmss_line;

TEST(CmssLine, NewLinesAreZeroedAndAligned) {
    for (unsigned long n : {0ul, 1ul, 3ul, 17ul, 1000ul}) {
        SCOPED_TRACE(n);
        _cmss_line line(n);
        EXPECT_EQ(line.size(), n);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(line.data()) % 16, 0u);
        for (std::uint64_t i = 0; i < n; ++i) {
            EXPECT_EQ(line.pixel(i), line.data() + 16 * i);
            for (int k = 0; k < 16; ++k) ASSERT_EQ(line.pixel(i)[k], 0.0f);
        }
        // Every record is writable end to end (ASan checks the bounds).
        if (n) line.pixel(n - 1)[15] = 1.0f;
    }
}

TEST(CmssLine, ImpossibleSizeIsAnAllocationFailure) {
    // At 64 bytes per record both counts overflow the byte total, so construction must throw
    // rather than wrap.
    EXPECT_THROW(_cmss_line(~0ul / 32), std::bad_alloc);
    EXPECT_THROW(_cmss_line(~0ul), std::bad_alloc);
}

}  // namespace
