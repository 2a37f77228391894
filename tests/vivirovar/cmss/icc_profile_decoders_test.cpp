/*
 * Checks the standalone byte decoders for ICC data: big-endian integers and fixed-point numbers,
 * XYZ triples, four-byte signatures, the colour-space and device-class lookup tables and the
 * binary-coded major version. Each case copies its bytes into a heap_bytes buffer of exactly that
 * length and passes the pointer with a length. A decoder that reads past the claimed end is
 * therefore caught either by the sanitizer or by the error it must throw. Failures are compared by
 * the text of the runtime error that error_of catches.
 */
#include "vivirovar/cmss/icc_profile_decoders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;

// The bytes on the heap with nothing after them, so that the sanitizer sees
// any read beyond.
struct heap_bytes {
    // An empty string still gets a one-byte allocation, because the !s.size() term adds 1 only
    // when the size is 0. So data is never null, and the decoders receive a real pointer with
    // length 0.
    explicit heap_bytes(const std::string& s) : size(long(s.size())), data(new char[s.size() + !s.size()]) {
        std::copy(s.begin(), s.end(), data.get());
    }
    long size;
    std::unique_ptr<char[]> data;
};

// Runs f and returns the message of the runtime error it throws, or "no error" when it returns
// normally; exceptions of other types pass through to the test.
template <class F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const vov::_brxerror_runtime& e) {
        return e.what();
    }
    return "no error";
}

// One decoder under test; its result is widened to double and compared exactly, so every expected
// value here must be exactly representable.
struct NumberCase {
    const char* name;
    std::string bytes;
    std::function<double(const char*, long)> decode;
    double expected;
};

TEST(IccDecoders, NumbersAreBigEndian) {
    // Strings containing a zero byte are built with an explicit length, because a plain literal
    // would stop at the first zero. Worked fixed-point cases: s15f16 0x00008000 is 32768/65536 =
    // 0.5, u8f8 0x0233 is 563/256, and u1f15 0x8000 is 32768/32768 = 1. The top bit that gives
    // -32768 in the signed s15f16 gives +32768 in the unsigned u16f16.
    const NumberCase cases[] = {
        {"u8", "\xC8", [](const char* p, long n) { return decode_u8(p, n); }, 200},
        {"u16", "\x12\x34", [](const char* p, long n) { return decode_u16(p, n); }, 0x1234},
        {"u32", "\xDE\xAD\xBE\xEF", [](const char* p, long n) { return decode_u32(p, n); },
         3735928559.0},
        {"s32 negative", "\xFF\xFF\xFF\xFE",
         [](const char* p, long n) { return decode_s32(p, n); }, -2},
        {"s15f16 -1", std::string("\xFF\xFF\x00\x00", 4), decode_s15f16, -1.0},
        {"s15f16 1", std::string("\x00\x01\x00\x00", 4), decode_s15f16, 1.0},
        {"s15f16 0.5", std::string("\x00\x00\x80\x00", 4), decode_s15f16, 0.5},
        {"s15f16 most negative", std::string("\x80\x00\x00\x00", 4), decode_s15f16, -32768.0},
        {"u8f8 1", std::string("\x01\x00", 2), decode_u8f8, 1.0},
        {"u8f8 gamma", "\x02\x33", decode_u8f8, 563.0 / 256.0},
        {"u1f15 1", std::string("\x80\x00", 2), decode_u1f15, 1.0},
        {"u1f15 max", "\xFF\xFF", decode_u1f15, 65535.0 / 32768.0},
        {"u16f16 1.5", std::string("\x00\x01\x80\x00", 4), decode_u16f16, 1.5},
        {"u16f16 high bit", std::string("\x80\x00\x00\x00", 4), decode_u16f16, 32768.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const heap_bytes b(c.bytes);
        // The length passed is the buffer's exact size, never more, so any over-read leaves the
        // allocation.
        EXPECT_EQ(c.decode(b.data.get(), b.size), c.expected);
    }
}

TEST(IccDecoders, XyzNumbersDecodeInOrder) {
    // Twelve bytes hold three s15f16 values in X, Y, Z order. The middle 0x00010000 is exactly 1,
    // so Y is compared exactly, while X and Z are compared within 1e-5.
    const heap_bytes d50(std::string("\x00\x00\xF6\xD6\x00\x01\x00\x00\x00\x00\xD3\x2D", 12));
    const _xyz w = decode_XYZ(d50.data.get(), d50.size);
    EXPECT_NEAR(w.X, 0.96420, 1e-5);
    EXPECT_EQ(w.Y, 1.0f);
    EXPECT_NEAR(w.Z, 0.82491, 1e-5);
}

TEST(IccDecoders, ShortDataFailsWithoutReadingPastTheLength) {
    struct Case {
        const char* name;
        std::string bytes;
        long length;  // what the caller claims is left
        std::function<void(const char*, long)> decode;
        const char* message;
    };
    // Each length is the caller's claim, which may be below the real buffer size or negative, and
    // the decoder must refuse it before touching memory. The multi-byte numbers, XYZ and the
    // version all report the u8 message. The signature-based decoders, including colour space and
    // device class, report the signature message, so short input never reaches their lookup
    // tables.
    const Case cases[] = {
        {"u8 with nothing left", "", 0, [](const char* p, long n) { decode_u8(p, n); },
         "Can't decode u8"},
        {"u8 past the end", "", -5, [](const char* p, long n) { decode_u8(p, n); },
         "Can't decode u8"},
        {"u16 with one byte", "a", 1, [](const char* p, long n) { decode_u16(p, n); },
         "Can't decode u8"},
        {"u32 with three bytes", "abc", 3, [](const char* p, long n) { decode_u32(p, n); },
         "Can't decode u8"},
        {"s15f16 with three bytes", "abc", 3,
         [](const char* p, long n) { decode_s15f16(p, n); }, "Can't decode u8"},
        {"XYZ with eleven bytes", std::string(11, '\x01'), 11,
         [](const char* p, long n) { decode_XYZ(p, n); }, "Can't decode u8"},
        {"XYZ with nothing", "", 0, [](const char* p, long n) { decode_XYZ(p, n); },
         "Can't decode u8"},
        {"XYZ past the end", "", -12, [](const char* p, long n) { decode_XYZ(p, n); },
         "Can't decode u8"},
        {"signature with three bytes", "XYZ", 3,
         [](const char* p, long n) { decode_signature(p, n); }, "Can't decode signature"},
        {"signature past the end", "", -1,
         [](const char* p, long n) { decode_signature(p, n); }, "Can't decode signature"},
        {"colour space with three bytes", "RGB", 3,
         [](const char* p, long n) { decode_colorspace(p, n); }, "Can't decode signature"},
        {"device class with two bytes", "mn", 2,
         [](const char* p, long n) { decode_deviceclass(p, n); }, "Can't decode signature"},
        {"version with nothing", "", 0,
         [](const char* p, long n) { decode_versionmajor(p, n); }, "Can't decode u8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const heap_bytes b(c.bytes);
        // The buffer is built from the bytes, but the decoder is handed c.length rather than
        // b.size.
        EXPECT_EQ(error_of([&] { c.decode(b.data.get(), c.length); }), c.message);
    }
}

TEST(IccDecoders, SignaturesKeepTheirBytes) {
    const heap_bytes xyz("XYZ ");
    EXPECT_EQ(decode_signature(xyz.data.get(), xyz.size), "XYZ ");
    // Zero and 0xFF bytes come back unchanged: a signature is four raw bytes, not text that ends
    // at a zero.
    const heap_bytes raw(std::string("a\0\xFFz", 4));
    EXPECT_EQ(decode_signature(raw.data.get(), raw.size), std::string("a\0\xFFz", 4));
}

TEST(IccDecoders, ColourSpaceTable) {
    // Known signatures map to fixed codes, and the n-colour names follow their hex digit: 2CLR is
    // 12, 9CLR is 19, ACLR is 20, FCLR is 25. Any four bytes that do not match exactly give 27.
    const std::pair<std::string, int> cases[] = {
        {"XYZ ", 1},  {"Lab ", 2},  {"Luv ", 3},  {"YCbr", 4},  {"Yxy ", 5},  {"RGB ", 6},
        {"GRAY", 7},  {"HSV ", 8},  {"HLS ", 9},  {"CMYK", 10}, {"CMY ", 11}, {"2CLR", 12},
        {"3CLR", 13}, {"4CLR", 14}, {"5CLR", 15}, {"9CLR", 19}, {"ACLR", 20}, {"FCLR", 25},
        // exact matches only: the blank, case and every byte count
        {"XYZx", 27}, {std::string("XYZ\0", 4), 27}, {"rgb ", 27}, {std::string("RGB\0", 4), 27},
        {"GCLR", 27}, {"    ", 27},
    };
    for (const auto& [signature, expected] : cases) {
        SCOPED_TRACE(signature);
        const heap_bytes b(signature);
        EXPECT_EQ(decode_colorspace(b.data.get(), b.size), expected);
    }
}

TEST(IccDecoders, DeviceClassTable) {
    // Every signature that does not match exactly, including one in upper case, gives 7.
    const std::pair<std::string, int> cases[] = {
        {"scnr", 0}, {"mntr", 1}, {"prtr", 2}, {"link", 3}, {"spac", 4},
        {"abst", 5}, {"nmcl", 6}, {"mntx", 7}, {"MNTR", 7}, {"", 7},
    };
    for (const auto& [signature, expected] : cases) {
        SCOPED_TRACE(signature);
        // decode_deviceclass needs four bytes. The empty case is therefore widened to four zero
        // bytes, because length 0 would throw instead of returning a code.
        const heap_bytes b(signature.empty() ? std::string(4, '\0') : signature);
        EXPECT_EQ(decode_deviceclass(b.data.get(), b.size), expected);
    }
}

TEST(IccDecoders, VersionIsBinaryCodedDecimal) {
    // Each hex digit of the byte is one decimal digit: 0x21 reads as 2*10 + 1 = 21, and 0x99 as
    // 99.
    const std::pair<int, int> cases[] = {{0x02, 2}, {0x04, 4}, {0x21, 21}, {0x00, 0}, {0x99, 99}};
    for (const auto& [byte, expected] : cases) {
        const heap_bytes b(std::string(1, static_cast<char>(byte)));
        // The byte is streamed as context, since this loop has no SCOPED_TRACE.
        EXPECT_EQ(decode_versionmajor(b.data.get(), b.size), expected) << byte;
    }
}

}  // namespace
