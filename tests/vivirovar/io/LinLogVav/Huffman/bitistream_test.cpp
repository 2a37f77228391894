#include "vivirovar/io/LinLogVav/Huffman/bitistream.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/files.h"

namespace {

using vov::iVav::_bitistream;
using vov::utils::as_bytes;
using vov_test::bytes;

TEST(VavBitInput, ReadsBigEndianWordsFromTheTopBit) {
    const std::string data = bytes({0xA5, 0x0F, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00});
    _bitistream bits(as_bytes(data));
    EXPECT_EQ(bits.read_bits(0, true), 0u);
    EXPECT_EQ(bits.read_bits(4, false), 10u);  // a peek
    EXPECT_EQ(bits.read_bits(4, true), 10u);
    EXPECT_EQ(bits.read_bits(4, true), 5u);
    EXPECT_EQ(bits.read_bits(8, true), 15u);
    EXPECT_EQ(bits.read_bits(16, true), 0u);
    EXPECT_EQ(bits.read_bits(1, true), 1u);
    EXPECT_EQ(bits.consumed(), 33u);
}

TEST(VavBitInput, ReadsAcrossWords) {
    const std::string data = bytes({0x12, 0x34, 0x56, 0x7B, 0xA0, 0x00, 0x00, 0x00});
    _bitistream whole(as_bytes(data));
    EXPECT_EQ(whole.read_bits(32, true), 0x1234567Bu);
    EXPECT_EQ(whole.read_bits(3, true), 5u);

    _bitistream straddling(as_bytes(data));
    straddling.read_bits(30, true);
    EXPECT_EQ(straddling.read_bits(5, true), 0b11101u);  // 2 bits of the first word, 3 of the next

    EXPECT_EQ(vov_test::what_of([&] { straddling.read_bits(33, false); }),
              "Assertion 'bitcount <= CACHE_SIZE'");
}

TEST(VavBitInput, TellsWhenMoreWasConsumedThanTheDataHolds) {
    const std::string data = bytes({0xFF, 0xFF, 0xFF});  // not a whole word: the rest reads 0
    _bitistream bits(as_bytes(data));
    EXPECT_EQ(bits.read_bits(32, false), 0xFFFFFF00u);
    bits.read_bits(24, true);
    EXPECT_FALSE(bits.overrun());
    EXPECT_EQ(bits.read_bits(16, false), 0u);  // looking ahead is harmless
    EXPECT_FALSE(bits.overrun());
    bits.read_bits(1, true);
    EXPECT_TRUE(bits.overrun());

    _bitistream empty(as_bytes(std::string()));
    EXPECT_EQ(empty.read_bits(32, false), 0u);
    EXPECT_FALSE(empty.overrun());
}

TEST(VavBitInput, SkipsAnyNumberOfBits) {
    // 24 bytes: byte k holds k + 1.
    std::string data;
    for (int k = 0; k < 24; ++k) data += char(k + 1);
    struct Case {
        std::uint64_t before, skip;
        std::uint32_t next8;  // the 8 bits after the skip
        bool overrun;
    };
    const Case kCases[] = {
        {0, 8, 0x02, false},       // within the window
        {4, 60, 0x09, false},      // to the window's end and beyond
        {3, 93, 0x0D, false},      // several words ahead
        {0, 184, 0x18, false},     // the last byte
        {5, 187, 0x00, false},     // exactly to the end
        {0, 193, 0x00, true},      // one bit past it
        {7, 1000, 0x00, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.skip);
        _bitistream bits(as_bytes(data));
        bits.read_bits(std::uint32_t(c.before), true);
        bits.skip_bits(c.skip);
        EXPECT_EQ(bits.consumed(), c.before + c.skip);
        EXPECT_EQ(bits.overrun(), c.overrun);
        EXPECT_EQ(bits.read_bits(8, false), c.next8);
    }
}

}  // namespace
