/*
 * Tests _byte_cursor, which reads fixed-width values from a byte span in a chosen byte order. Each
 * read advances a position; at() and sub() hand out new cursors; every request that would pass the
 * end goes to the callback given at construction. out_of_data is a marker type, so an exception
 * thrown by the callback can be told apart from the cursor's own. When the callback returns or is
 * null, the cursor throws std::out_of_range instead. store_uint and load_uint are checked as
 * inverses for each width.
 */
#include "vivirovar/utils/byte_cursor.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vov::utils::_byte_cursor;
using vov::utils::_byte_order;
using vov::utils::as_bytes;

struct out_of_data {};
[[noreturn]] void throw_out_of_data() { throw out_of_data{}; }
void returning_callback() {}

// Nine bytes: eight counting up for multi-byte reads, then 0xFF at offset 8, which is read back as
// a signed -1.
const std::string kBytes("\x01\x02\x03\x04\x05\x06\x07\x08\xFF", 9);

TEST(ByteCursor, ReadsValuesInEitherOrder) {
    struct Case {
        _byte_order order;
        std::uint16_t u16;
        std::uint32_t u32;
        std::uint64_t u64;
    };
    const Case kCases[] = {
        {_byte_order::big, 0x0102, 0x03040506, 0x0102030405060708ull},
        {_byte_order::little, 0x0201, 0x06050403, 0x0807060504030201ull},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.order == _byte_order::big ? "big" : "little");
        _byte_cursor cur(as_bytes(kBytes), c.order, throw_out_of_data);
        EXPECT_EQ(cur.u16(), c.u16);
        EXPECT_EQ(cur.u32(), c.u32);
        // Two bytes for u16 plus four for u32.
        EXPECT_EQ(cur.pos(), 6u);
        // at(0) yields a cursor at offset 0, so this u64 starts over from the first byte.
        EXPECT_EQ(cur.at(0).u64(), c.u64);
        cur.seek(8);
        EXPECT_EQ(cur.i8(), -1);
        EXPECT_TRUE(cur.at_end());
    }
}

TEST(ByteCursor, StoreLaysValuesOutAsLoadReadsThem) {
    for (const _byte_order order : {_byte_order::big, _byte_order::little}) {
        SCOPED_TRACE(order == _byte_order::big ? "big" : "little");
        for (const unsigned width : {1u, 2u, 3u, 4u, 8u}) {
            SCOPED_TRACE(width);
            std::byte out[8] = {};
            vov::utils::store_uint(out, 0x0102030405060708ull, width, order);
            // Only the low `width` bytes are laid out, in the order asked for.
            const std::byte low = std::byte(0x08);
            // The value's lowest byte, 0x08, comes last in big endian and first in little endian;
            // for width 3 in big endian it lands at out[2].
            EXPECT_EQ(out[order == _byte_order::big ? width - 1 : 0], low);
            // Width 8 needs its own case, because shifting a 64-bit value by 64 is undefined.
            const std::uint64_t mask = width == 8 ? ~0ull : (1ull << (8 * width)) - 1;
            EXPECT_EQ(vov::utils::load_uint(out, width, order), 0x0102030405060708ull & mask);
        }
    }
}

TEST(ByteCursor, FloatsKeepTheirBitPatterns) {
    // A NaN with a payload: the float read must keep every bit, not replace it with some other
    // NaN.
    const std::string nan_bits("\x7F\xC0\x12\x34", 4);
    _byte_cursor cur(as_bytes(nan_bits), _byte_order::big, throw_out_of_data);
    const float f = cur.f32();
    EXPECT_TRUE(std::isnan(f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), 0x7FC01234u);
}

TEST(ByteCursor, EveryRequestPastTheEndFailsThroughTheCallback) {
    _byte_cursor cur(as_bytes(kBytes), _byte_order::big, throw_out_of_data);
    // At 6, three of the nine bytes remain, so a four-byte read fails.
    cur.seek(6);
    EXPECT_THROW(cur.u32(), out_of_data);
    EXPECT_EQ(cur.pos(), 6u);  // a failed read consumes nothing
    EXPECT_THROW(cur.seek(10), out_of_data);
    EXPECT_THROW(cur.skip(4), out_of_data);
    EXPECT_THROW(cur.bytes(4), out_of_data);
    EXPECT_THROW(cur.sub(5, 5), out_of_data);
    // An offset near the top of the range must fail rather than wrap: UINT64_MAX + 2 would come
    // out as 1.
    EXPECT_THROW(cur.sub(UINT64_MAX, 2), out_of_data);
    EXPECT_THROW(cur.at(10), out_of_data);
    // Seeking to the size itself is allowed; only reading from there fails.
    EXPECT_NO_THROW(cur.seek(9));
    EXPECT_THROW(cur.u8(), out_of_data);
}

TEST(ByteCursor, CheckedSizeRefusesOverflowAndCountsBeyondTheData) {
    _byte_cursor cur(as_bytes(kBytes), _byte_order::big, throw_out_of_data);
    cur.seek(1);
    // The product of count and width must fit in the bytes left after pos. At 1 eight bytes
    // remain, so 2 * 4 = 8 passes and 3 * 4 = 12 fails. A zero count gives 0 whatever the width.
    EXPECT_EQ(cur.checked_size(2, 4), 8u);
    EXPECT_EQ(cur.checked_size(0, 12), 0u);
    EXPECT_THROW(cur.checked_size(3, 4), out_of_data);
    EXPECT_THROW(cur.checked_size(UINT64_MAX / 2 + 1, 2), out_of_data);  // product wraps to 0
    // 2^32 * 2^32 also wraps to 0, from two factors that each fit in 64 bits.
    EXPECT_THROW(cur.checked_size(0x100000000ull, 0x100000000ull), out_of_data);
}

TEST(ByteCursor, SubCursorsAreWindowsOfTheirOwn) {
    _byte_cursor cur(as_bytes(kBytes), _byte_order::little, throw_out_of_data);
    // The window covers bytes 2 to 5, with its own position and end, and keeps the parent's byte
    // order. Reading past its four bytes fails even though the parent holds more.
    _byte_cursor win = cur.sub(2, 4);
    EXPECT_EQ(win.size(), 4u);
    EXPECT_EQ(win.order(), _byte_order::little);
    EXPECT_EQ(win.u32(), 0x06050403u);
    EXPECT_THROW(win.u8(), out_of_data);
    // Making the window leaves cur at 0, so read copies the first three bytes.
    EXPECT_EQ(cur.pos(), 0u);
    std::vector<unsigned char> copy(3);
    cur.read(copy.data(), 3);
    EXPECT_EQ(copy, (std::vector<unsigned char>{1, 2, 3}));
}

TEST(ByteCursor, ACallbackThatReturnsStillStopsTheRead) {
    // After a callback that just returns, the read must still not go past the end. The same holds
    // with no callback at all.
    _byte_cursor cur(as_bytes(kBytes), _byte_order::big, returning_callback);
    cur.seek(8);
    EXPECT_THROW(cur.u16(), std::out_of_range);
    _byte_cursor none(as_bytes(kBytes), _byte_order::big, nullptr);
    EXPECT_THROW(none.seek(100), std::out_of_range);
}

}  // namespace
