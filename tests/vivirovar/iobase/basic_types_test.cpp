/*
 * Tests for the byte-order reader and writer. Each test wraps an in-memory stream in a _reader or
 * _writer with a chosen order and compares the results with hand-written byte strings built by
 * bytes(). The tests cover single integers, floats and doubles in both orders, exact bit patterns
 * for special floating values, and array forms that cross internal chunk borders without changing
 * the caller's array. They also check that short reads and failed streams raise _brxerror_runtime
 * with fixed messages, and that a reader works again once the caller clears and repositions its
 * stream.
 */
#include "vivirovar/iobase/basic_types.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"
#include "support/files.h"

namespace {

using namespace vov::io::basic_types;

using vov_test::bytes;

// Used only to label SCOPED_TRACE output; any order other than ENDIAN_BIG prints as "little".
const char* order_name(_endian_type o) { return o == ENDIAN_BIG ? "big" : "little"; }

TEST(ByteOrderReader, SingleValuesInBothOrders) {
    struct Case {
        std::string data;
        _endian_type order;
        std::uint64_t word, dword;
        int slong;
    };
    // Worked example: 12 34 56 78 read big gives word 0x1234, and read little gives 0x3412. FF FE
    // FD FC read big as a dword is 0xFFFEFDFC, which as a signed 32-bit long is -(0x100000000 -
    // 0xFFFEFDFC) = -0x10204 = -66052.
    const Case cases[] = {
        {bytes({0x12, 0x34, 0x56, 0x78}), ENDIAN_BIG, 0x1234, 0x12345678u, 0x12345678},
        {bytes({0x12, 0x34, 0x56, 0x78}), ENDIAN_LITTLE, 0x3412, 0x78563412u, 0x78563412},
        {bytes({0xFF, 0xFE, 0xFD, 0xFC}), ENDIAN_BIG, 0xFFFE, 0xFFFEFDFCu, -66052},
        {bytes({0xFC, 0xFD, 0xFE, 0xFF}), ENDIAN_LITTLE, 0xFDFC, 0xFFFEFDFCu, -66052},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(order_name(c.order));
        // Each getter gets its own stream so each starts at offset 0. ra is reused after get_word
        // has taken two bytes, so its get_byte must return data[2].
        std::istringstream a(c.data), b(c.data), d(c.data);
        _reader ra(a, c.order), rb(b, c.order), rd(d, c.order);
        EXPECT_EQ(ra.get_word(), c.word);
        EXPECT_EQ(rb.get_dword(), c.dword);
        EXPECT_EQ(rd.get_long(), c.slong);
        EXPECT_EQ(ra.get_byte(), (unsigned char)c.data[2]);  // bytes never converted
    }
}

TEST(ByteOrderReader, FloatingPointAsBitPatterns) {
    struct Case {
        std::string data;
        _endian_type order;
        double value;
    };
    // The expected values are exactly representable, so EXPECT_EQ on doubles is an exact bit
    // comparison rather than a tolerance check.
    const Case doubles[] = {
        {bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), ENDIAN_BIG, 1.0},
        {bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), ENDIAN_LITTLE, 1.0},
        {bytes({0xC0, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}), ENDIAN_BIG, -3.141592653589793},
    };
    for (const Case& c : doubles) {
        SCOPED_TRACE(order_name(c.order));
        std::istringstream in(c.data);
        EXPECT_EQ(_reader(in, c.order).get_double(), c.value);
    }
    // 3F 80 00 00 is the big-endian IEEE 754 single for 1.0; only this order is checked for
    // get_float here.
    std::istringstream f(bytes({0x3F, 0x80, 0, 0}));
    EXPECT_EQ(_reader(f, ENDIAN_BIG).get_float(), 1.0f);
}

TEST(ByteOrderWriter, WritesBothOrders) {
    struct Case {
        _endian_type order;
        std::string word, dword, flt, dbl;
    };
    const Case cases[] = {
        {ENDIAN_BIG, bytes({0x12, 0x34}), bytes({0x12, 0x34, 0x56, 0x78}), bytes({0x3F, 0x80, 0, 0}),
         bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0})},
        {ENDIAN_LITTLE, bytes({0x34, 0x12}), bytes({0x78, 0x56, 0x34, 0x12}),
         bytes({0, 0, 0x80, 0x3F}), bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(order_name(c.order));
        std::ostringstream out;
        _writer w(out, c.order);
        // Each put returns the writer, so the calls chain. The output is the concatenation in call
        // order: 2 + 4 + 4 + 8 + 1 = 19 bytes.
        w.put_word(0x1234).put_dword(0x12345678u).put_float(1.0f).put_double(1.0).put_byte(0xAB);
        EXPECT_EQ(out.str(), c.word + c.dword + c.flt + c.dbl + bytes({0xAB}));
    }
}

TEST(ByteOrderWriter, PluralFormsLeaveCallerDataAndRoundTrip) {
    for (_endian_type order : {ENDIAN_BIG, ENDIAN_LITTLE}) {
        SCOPED_TRACE(order_name(order));
        // Longer than one internal pass, so chunk borders are crossed.
        std::vector<unsigned short> words(70000);
        // Multiplying by 7919 and truncating to 16 bits gives varied words whose two bytes usually
        // differ, so a missed or doubled swap would show.
        for (size_t k = 0; k < words.size(); ++k) words[k] = (unsigned short)(k * 7919u);
        // A copy is kept to prove that put_words does not swap the caller's array in place.
        const std::vector<unsigned short> original = words;
        // The extremes -1, 0, INT_MAX and INT_MIN exercise every sign and bit pattern for the
        // swapped longs.
        const int longs[] = {-1, 0, 0x7FFFFFFF, -0x7FFFFFFF - 1};
        const double doubles[] = {0.1, -0.0, std::numeric_limits<double>::infinity()};

        std::stringstream io;
        _writer w(io, order);
        w.put_words(words.data(), words.size()).put_longs(longs, 4).put_doubles(doubles, 3);
        EXPECT_EQ(words, original);
        // Expected size: 70000 words * 2 = 140000 bytes, plus 4 longs * 4 = 16 bytes, plus 3
        // doubles * 8 = 24 bytes, which is 140040.
        EXPECT_EQ(io.str().size(), 2 * words.size() + 16 + 24);

        // A std::stringstream keeps separate read and write positions, so the reader starts at
        // offset 0 after all the writes.
        _reader r(io, order);
        std::vector<unsigned short> back(words.size());
        r.get_words(back.data(), back.size());
        EXPECT_EQ(back, original);
        int lback[4];
        r.get_longs(lback, 4);
        // memcmp compares raw bits, so -0.0 read back as +0.0 would fail here, whereas == would
        // accept it.
        EXPECT_EQ(std::memcmp(lback, longs, sizeof longs), 0);
        double dback[3];
        r.get_doubles(dback, 3);
        EXPECT_EQ(std::memcmp(dback, doubles, sizeof doubles), 0);
    }
    // Big-endian bytes of a word array are the swapped ones.
    std::ostringstream out;
    const unsigned short two[] = {0x0102, 0x0304};
    // _writer_be is fixed to big order: 0x0102 becomes bytes 01 02, which is the order of the
    // value's digits.
    _writer_be(out).put_words(two, 2);
    EXPECT_EQ(out.str(), bytes({1, 2, 3, 4}));
}

TEST(ByteOrderWriter, SpecialFloatsKeepEveryBit) {
    // The values are NaNs with payloads, subnormals and negative zero. These are bit patterns that
    // a conversion through arithmetic could change, so they go in and come out via memcpy.
    const std::uint32_t float_bits[] = {0x7FA00001u /* signalling NaN */, 0xFFC12345u, 0x00000001u,
                                        0x807FFFFFu, 0x80000000u};
    const std::uint64_t double_bits[] = {0x7FF0000000000001ull, 0x000FFFFFFFFFFFFFull,
                                         0xFFF8000000000ABCull};
    for (_endian_type order : {ENDIAN_BIG, ENDIAN_LITTLE}) {
        SCOPED_TRACE(order_name(order));
        std::stringstream io;
        _writer w(io, order);
        for (std::uint32_t b : float_bits) {
            float f;
            std::memcpy(&f, &b, 4);
            w.put_float(f);
        }
        for (std::uint64_t b : double_bits) {
            double d;
            std::memcpy(&d, &b, 8);
            w.put_double(d);
        }
        _reader r(io, order);
        for (std::uint32_t b : float_bits) {
            const float f = r.get_float();
            std::uint32_t got;
            std::memcpy(&got, &f, 4);
            EXPECT_EQ(got, b);
        }
        for (std::uint64_t b : double_bits) {
            const double d = r.get_double();
            std::uint64_t got;
            std::memcpy(&got, &d, 8);
            EXPECT_EQ(got, b);
        }
    }
}

// Runs f and requires a _brxerror_runtime. A missing throw fails the test, and another exception
// type escapes and fails it too. rfind(prefix, 0) == 0 is a starts-with test on where().
void expect_read_error(const std::function<void()>& f) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Can't read data");
        EXPECT_STREQ(e.why(), "");
        EXPECT_EQ(std::string(e.where()).rfind("zuzivu/vivirovar/iobase/basic_types, ", 0), 0u);
    }
}

// Three bytes cannot supply a dword. After that failure the stream stays failed, so every later
// read throws, even a zero-length one.
TEST(ByteOrderReader, ShortReadsFailAndStayFailed) {
    std::istringstream in(bytes({1, 2, 3}));
    _reader r(in, ENDIAN_BIG);
    expect_read_error([&] { r.get_dword(); });
    expect_read_error([&] { r.get_byte(); });           // bytes were consumed
    expect_read_error([&] { r.get_bytes(nullptr, 0); }); // even for nothing

    // The caller clears and repositions: the same reader works again.
    in.clear();
    in.seekg(1);
    // From offset 1, bytes 02 03 read big give 0x0203; this leaves the stream at its end, so the
    // next byte fails.
    EXPECT_EQ(r.get_word(), 0x0203);
    expect_read_error([&] { r.get_byte(); });

    // On a healthy stream a zero-length get_bytes neither throws nor moves, so the word that
    // follows is still 09 08, read little as 0x0809.
    std::istringstream exact(bytes({9, 8}));
    _reader re(exact, ENDIAN_LITTLE);
    unsigned char none[1];
    EXPECT_NO_THROW(re.get_bytes(none, 0));
    EXPECT_EQ(re.get_word(), 0x0809);
    expect_read_error([&] { re.get_byte(); });
}

// _reader_le starts in little order; set_endianness changes only the reads that follow. The same
// bytes 12 34 give 0x3412, then 0x1234.
TEST(ByteOrderReader, FixedOrderReaderCanBeSwitched) {
    std::istringstream in(bytes({0x12, 0x34, 0x12, 0x34}));
    _reader_le r(in);
    EXPECT_EQ(r.get_endianness(), ENDIAN_LITTLE);
    EXPECT_EQ(r.get_word(), 0x3412);
    r.set_endianness(ENDIAN_BIG);
    EXPECT_EQ(r.get_word(), 0x1234);
}

// badbit is set before any write, so every put fails, including a zero-count put_words.
TEST(ByteOrderWriter, FailedStreamRaisesWriteError) {
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    _writer w(out, ENDIAN_LITTLE);
    for (auto put : std::vector<std::function<void()>>{[&] { w.put_byte(1); },
                                                      [&] { w.put_words(nullptr, 0); },
                                                      [&] { w.put_double(2.0); }}) {
        try {
            put();
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "Can't write data");
        }
    }
    // A file stream that is not open takes nothing.
    std::ofstream closed;
    _writer wc(closed, ENDIAN_BIG);
    EXPECT_THROW(wc.put_dword(5), vov::_brxerror_runtime);
}

}  // namespace
