/*
 * Tests for _bitreader over a little-order _reader. Scripts of get_bits, get_cbits and get_bit
 * calls are checked against expected values, against whether a marker was seen, and against the
 * stream position, which must end exactly at the data's end. With unstuffing on, FF 00 yields FF
 * and drops the 00, while FF followed by another byte is a marker. Further tests cover reading
 * past the data, reset after a marker or mid-byte, and refused widths.
 */
#include "vivirovar/iobase/bitreader.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"
#include "support/files.h"

namespace {

using namespace vov::io::basic_types;

using vov_test::bytes;

// One step of a script: a call and its expected result.
struct Step {
    // Selects which call a step makes; n is ignored for bit.
    enum Kind { bits, cbits, bit } kind;
    size_t n;
    // long long holds both the unsigned get_bits results up to 32 bits and the negative get_cbits
    // results.
    long long expected;
};

struct Script {
    const char* name;
    std::string data;
    bool unstuff;
    std::vector<Step> steps;
    bool marker_after;
};

TEST(BitReader, Scripts) {
    // Bits are taken most significant first: A5 0F gives 4 bits A, then 8 bits 0x50 (the 5 of A5
    // and the 0 of 0F), then F. In "cbits extend", 0x6A is 011 010 10. A field whose top bit is 0
    // becomes value - (2^n - 1): 3 - 7 = -4 and 2 - 7 = -5. A field whose top bit is 1 stays as
    // is: 10 gives 2, and 101 in "cbits positive" gives 5. Thirty-one zero bits give 0 - (2^31 -
    // 1) = -2147483647.
    const Script scripts[] = {
        {"nibbles across bytes", bytes({0xA5, 0x0F, 0xC3}), false,
         {{Step::bits, 4, 0xA}, {Step::bits, 8, 0x50}, {Step::bits, 4, 0xF}, {Step::bits, 8, 0xC3}},
         false},
        {"the last bits of the data", bytes({0xA5, 0x0F}), false,
         {{Step::bits, 4, 0xA}, {Step::bits, 8, 0x50}, {Step::bits, 4, 0xF}}, false},
        {"bit by bit", bytes({0x80}), false,
         {{Step::bit, 0, 1}, {Step::bit, 0, 0}, {Step::bit, 0, 0}, {Step::bit, 0, 0},
          {Step::bit, 0, 0}, {Step::bit, 0, 0}, {Step::bit, 0, 0}, {Step::bit, 0, 0}},
         false},
        {"stuffed byte", bytes({0xFF, 0x00, 0x80}), true, {{Step::bits, 8, 0xFF}, {Step::bit, 0, 1}},
         false},
        {"no unstuffing", bytes({0xFF, 0x00, 0x80}), false,
         {{Step::bits, 8, 0xFF}, {Step::bits, 8, 0x00}, {Step::bit, 0, 1}}, false},
        {"marker", bytes({0xFF, 0xD9, 0x42}), true,
         {{Step::bits, 4, 0}, {Step::bits, 7, 0}, {Step::cbits, 3, -7}, {Step::bit, 0, 1},
          {Step::bit, 0, 1}, {Step::bit, 0, 1}, {Step::bit, 0, 1}, {Step::bit, 0, 1}, {Step::bit, 0, 1},
          {Step::bit, 0, 1}, {Step::bit, 0, 1}, {Step::bit, 0, 0}, {Step::bit, 0, 1}},
         true},
        {"bits before a marker are kept", bytes({0xAB, 0xFF, 0xD0}), true,
         {{Step::bits, 8, 0xAB}, {Step::bits, 1, 0}}, true},
        {"zero widths read nothing", bytes({}), false, {{Step::bits, 0, 0}, {Step::cbits, 0, 0}}, false},
        {"cbits extend", bytes({0x6A}), false,  // 011 010 10
         {{Step::cbits, 3, -4}, {Step::cbits, 3, -5}, {Step::cbits, 2, 2}}, false},
        {"cbits positive", bytes({0xA0}), false, {{Step::cbits, 3, 5}}, false},
        {"32 bits", bytes({0x12, 0x34, 0x56, 0x78}), false, {{Step::bits, 32, 0x12345678}}, false},
        {"31-bit cbits", bytes({0x00, 0x00, 0x00, 0x00}), false, {{Step::cbits, 31, -2147483647}},
         false},
        {"changing widths", bytes({0b10110011, 0b10001111, 0b00001111}), false,
         {{Step::bits, 9, 0b101100111}, {Step::bits, 12, 0b000111100001}, {Step::bits, 3, 0b111}},
         false},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        std::istringstream in(s.data);
        _reader_le r(in);
        // The second argument turns unstuffing of FF 00 pairs on or off.
        _bitreader b(r, s.unstuff);
        for (size_t k = 0; k < s.steps.size(); ++k) {
            SCOPED_TRACE(k);
            const Step& st = s.steps[k];
            long long got = 0;
            switch (st.kind) {
                case Step::bits: got = b.get_bits(st.n); break;
                case Step::cbits: got = b.get_cbits(st.n); break;
                case Step::bit: got = b.get_bit(); break;
            }
            EXPECT_EQ(got, st.expected);
        }
        EXPECT_EQ(b.marker(), s.marker_after);
        // Every script stops on a byte boundary having read no byte ahead.
        EXPECT_EQ(in.tellg(), std::streampos(std::streamoff(s.data.size())));
    }
}

TEST(BitReader, RunningOutOfDataFails) {
    std::istringstream in(bytes({0xA5, 0x0F}));
    _reader_le r(in);
    _bitreader b(r, false);
    // 12 bits of A5 0F are 0xA50, which leaves four bits that cannot satisfy a request for 8.
    EXPECT_EQ(b.get_bits(12), 0xA50u);
    try {
        b.get_bits(8);
        ADD_FAILURE() << "no error";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Can't read data");
    }
    EXPECT_THROW(b.get_bit(), vov::_brxerror_runtime);

    // A stuffing byte missing at the end is a read error too.
    std::istringstream cut(bytes({0xFF}));
    _reader_le rc(cut);
    _bitreader bc(rc, true);
    EXPECT_THROW(bc.get_bits(4), vov::_brxerror_runtime);
}

TEST(BitReader, ResetAfterMarkerResumesAfterIt) {
    // After 0x12 the reader meets the FF D0 marker. Reads then give zeros while marker() stays
    // true, until reset() clears the flag and reading resumes at 0x34.
    std::istringstream in(bytes({0x12, 0xFF, 0xD0, 0x34, 0x56}));
    _reader_le r(in);
    _bitreader b(r, true);
    EXPECT_EQ(b.get_bits(8), 0x12u);
    EXPECT_EQ(b.get_bits(4), 0u);
    EXPECT_TRUE(b.marker());
    EXPECT_EQ(b.get_bits(8), 0u);
    b.reset();
    EXPECT_FALSE(b.marker());
    EXPECT_EQ(b.get_bits(8), 0x34u);
    EXPECT_EQ(b.get_bits(4), 0x5u);
    // After 4 bits of 0x56 the upper nibble 5 is taken; reset drops the other nibble, and the
    // stream is at its end, so the next bit throws.
    b.reset();  // drops the rest of the byte
    EXPECT_THROW(b.get_bit(), vov::_brxerror_runtime);
}

// get_bits accepts at most 32 bits and get_cbits at most 31. A larger width throws a logic error
// before any byte is read, as tellg of 0 shows.
TEST(BitReader, WidthsOutOfRangeAreRefused) {
    std::istringstream in(bytes({1, 2, 3, 4, 5}));
    _reader_le r(in);
    _bitreader b(r, false);
    EXPECT_THROW(b.get_bits(33), vov::_brxerror_logic);
    EXPECT_THROW(b.get_cbits(32), vov::_brxerror_logic);
    EXPECT_EQ(in.tellg(), std::streampos(0));
}

}  // namespace
