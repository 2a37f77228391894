// Numbers to and from length-prefixed strings: what StringToNumber keeps of
// a field's text, the decimal mark of StringToDouble, the decimals and the
// rounding of DoubleToString, and integer powers.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "host_numbers.h"

namespace {

using namespace vov::velmora;

// Builds a length-prefixed string in a 256-byte buffer: byte 0 holds the length, the characters
// follow, and every other byte is 0xEE, so a missing zero byte or a stray write shows up.
struct P {
    unsigned char b[256];
    P(const std::string& text = "") {
        std::memset(b, 0xEE, sizeof b);
        b[0] = static_cast<unsigned char>(text.size());
        std::memcpy(b + 1, text.data(), text.size());
    }
    // Reads back only the characters that the length byte counts, never the byte after them.
    std::string text() const { return std::string(reinterpret_cast<const char*>(b) + 1, b[0]); }
};

// Answer 1 means a positive number, 2 a negative one and 0 no digit at all. Spaces and letters are
// skipped, so "  -12a3" gives 2 and -123. More than nine digits clamp to 2147483647, or to
// -2147483647 after a minus, even when they are leading zeros as in "00000000001".
TEST(PluginHostNumbers, StringToNumberKeepsTheDigitsAndTheSign) {
    const struct {
        const char* text;
        int16 answer;
        int32 value;
    } cases[] = {
        {"  -12a3", 2, -123},
        {"42", 1, 42},
        {"+42", 1, 42},
        {"4 2", 1, 42},
        {"-", 0, 0},
        {"", 0, 0},
        {"   ", 0, 0},
        {"abc", 0, 0},
        {"x-5", 1, 5},        // a "-" after other characters is not the sign
        {"--5", 2, -5},       // only the first "-" is
        {"999999999", 1, 999999999},
        {"1234567890", 1, 2147483647},
        {"-1234567890", 2, -2147483647},
        {"00000000001", 1, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The -77 start value shows that a failed parse ("-", "", "abc") still writes 0 rather
        // than leaving the value alone.
        int32 value = -77;
        EXPECT_EQ(StringToNumber(P(c.text).b, &value), c.answer);
        EXPECT_EQ(value, c.value);
    }
}

// Both "," and "." act as the mark, and only the last one splits: "1.000.5" reads as whole "1000"
// and fraction "5". The answer codes are those of StringToNumber.
TEST(PluginHostNumbers, StringToDoubleJoinsBothSidesOfTheLastMark) {
    const struct {
        const char* text;
        int16 answer;
        double value;
    } cases[] = {
        {"3,25", 1, 3.25},
        {"3.25", 1, 3.25},
        {"-3.25", 2, -3.25},
        {"-0.5", 2, -0.5},
        {".5", 1, 0.5},
        {"1.000.5", 1, 1000.5},  // the last mark divides
        {"7", 1, 7.0},
        {"7.", 1, 7.0},
        {"x", 0, 0.0},
        {"0.12345678901234567890123", 1, 0.12345678901234568},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -77;
        EXPECT_EQ(StringToDouble(P(c.text).b, &value), c.answer);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    // A full buffer: the 255th character is beyond the strings' capacity.
    double value = 0;
    // The 253 ones of the whole part clamp to 2147483647, as in StringToNumber, so the expected
    // value is exactly that.
    EXPECT_EQ(StringToDouble(P(std::string(253, '1') + ".5").b, &value), 1);
    EXPECT_DOUBLE_EQ(value, 2147483647.0);
}

// Rounds half away from zero: 0.125 gives "0.13" and -0.125 gives "-0.13". A carry can lengthen
// the whole part, so 99.96 gives "100.0". At least one decimal is always written, so 3.0 with 0
// decimals gives "3.0". A value that rounds to zero loses its sign: -0.0001 gives "0.00".
TEST(PluginHostNumbers, DoubleToStringWritesBetweenOneAndTheGivenDecimals) {
    const struct {
        double value;
        int16 decimals;
        const char* expected;
    } cases[] = {
        {2.5, 3, "2.5"},
        {1.23456, 3, "1.235"},
        {1.23446, 3, "1.234"},
        {3.0, 3, "3.0"},
        {3.0, 0, "3.0"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {-2.5, 1, "-2.5"},
        {-0.0001, 2, "0.00"},
        {1.9996, 3, "2.000"},  // the carry reaches the whole part
        {99.96, 1, "100.0"},
        {123456789012.5, 1, "123456789012.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Starts from other text to show that the result replaces it and is not appended to it.
        P out("garbage");
        DoubleToString(c.value, out.b, c.decimals);
        EXPECT_EQ(out.text(), c.expected);
        EXPECT_EQ(out.b[out.b[0] + 1], 0);
    }
    P huge;
    // The largest double with 200 decimals needs far more than 254 characters, and the test
    // expects the result cut to 254 with the zero byte at index 255.
    DoubleToString(std::numeric_limits<double>::max(), huge.b, 200);
    EXPECT_EQ(huge.b[0], 254);
    EXPECT_EQ(huge.b[255], 0);
}

// The whole part keeps everything before the last mark, earlier marks included ("1,2.34" gives
// "1,2"). With no mark the fraction is empty, and "." alone leaves both parts empty.
TEST(PluginHostNumbers, DivideAtDecimalSplitsAtTheLastMark) {
    const struct {
        const char* text;
        const char* whole;
        const char* fraction;
    } cases[] = {
        {"12.5", "12", "5"}, {"1,2.34", "1,2", "34"}, {"12", "12", ""}, {".", "", ""},
        {"-0,75", "-0", "75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        P whole(c.text), fraction("garbage");
        DivideAtDecimal(whole.b, fraction.b);
        EXPECT_EQ(whole.text(), c.whole);
        EXPECT_EQ(fraction.text(), c.fraction);
        EXPECT_EQ(whole.b[whole.b[0] + 1], 0);
        EXPECT_EQ(fraction.b[fraction.b[0] + 1], 0);
    }
}

// Results outside int32 clamp: 2^31 gives 2147483647 and (-2)^33 gives the int32 minimum. Exponent
// 0 gives 1, and so does a negative exponent (7^-1).
TEST(PluginHostNumbers, PowersStayWithinInt32) {
    const struct {
        int32 base;
        int16 exponent;
        int32 expected;
    } cases[] = {{10, 0, 1},   {10, 3, 1000}, {-2, 3, -8},      {2, 31, 2147483647},
                 {-2, 33, std::numeric_limits<int32>::min()}, {7, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + "^" + std::to_string(c.exponent));
        EXPECT_EQ(power(c.base, c.exponent), c.expected);
    }
}

}  // namespace
