/*
 * Tests _charconv's conversions between wide strings and UTF-8, Latin-1, ASCII, UCS-2 and the
 * locale's multibyte encoding. Hand-picked cases cover every UTF-8 sequence length up to six
 * bytes, refused input with exact error texts, byte-order marks, and '?' replacement in the locale
 * path. iconv converting from WCHAR_T checks the same conversions on valid text. Byte strings are
 * compared through hex() so that a mismatch prints readable values. error_of flattens a
 * _brxerror_runtime into "what @ where", as in the other tests.
 */
#include "vivirovar/utils/charconv.h"

#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"
#include "support/files.h"

namespace {

using vov::_brxerror_runtime;
using vov::utils::_charconv;

using vov_test::bytes;

// Gives uppercase pairs separated by single spaces, so "\xC3\xA9" becomes "C3 A9"; empty input
// gives an empty string.
std::string hex(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Runs the call and returns the what and where texts of the runtime error it
// throws, or "no error".
template <class F>
std::string error_of(F&& call) {
    // A call that succeeds yields "no error", so a missing refusal shows up as a text mismatch.
    // Exceptions other than _brxerror_runtime escape and fail the test.
    try {
        call();
    } catch (const _brxerror_runtime& e) {
        EXPECT_STREQ(e.why(), "");
        return std::string(e.what()) + " @ " + e.where();
    }
    return "no error";
}

TEST(Charconv, Utf8EncodesEverySequenceLengthAndReadsBack) {
    struct Case {
        wchar_t value;
        std::string utf8;
    };
    // Pairs such as 0x7F/0x80 and 0x7FF/0x800 straddle a change of sequence length. Worked
    // example: 0xE9 is 00011 101001 in eleven bits, giving 110 00011 = C3 and 10 101001 = A9.
    const Case cases[] = {
        {L'\0', bytes({0x00})},
        {L'A', bytes({0x41})},
        {0x7F, bytes({0x7F})},
        {0x80, bytes({0xC2, 0x80})},
        {0xE9, bytes({0xC3, 0xA9})},
        {0x7FF, bytes({0xDF, 0xBF})},
        {0x800, bytes({0xE0, 0xA0, 0x80})},
        {0x20AC, bytes({0xE2, 0x82, 0xAC})},
        {0xD800, bytes({0xED, 0xA0, 0x80})},  // a lone surrogate is written as is
        {0xFFFF, bytes({0xEF, 0xBF, 0xBF})},
        {0x10000, bytes({0xF0, 0x90, 0x80, 0x80})},
        {0x1F600, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {0x1FFFFF, bytes({0xF7, 0xBF, 0xBF, 0xBF})},
        {0x200000, bytes({0xF8, 0x88, 0x80, 0x80, 0x80})},
        {0x3FFFFFF, bytes({0xFB, 0xBF, 0xBF, 0xBF, 0xBF})},
        {0x4000000, bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80})},
        {0x7FFFFFFF, bytes({0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<long>(c.value)));
        const std::wstring text(1, c.value);
        EXPECT_EQ(hex(_charconv::wcs2utf8(text)), hex(c.utf8));
        EXPECT_EQ(_charconv::utf82wcs(c.utf8), text);
        // Surrounded by ASCII, the sequence keeps its place.
        const std::wstring framed = L"a" + text + L"z";
        EXPECT_EQ(_charconv::utf82wcs(_charconv::wcs2utf8(framed)), framed);
    }
    // Empty input gives empty output in both directions.
    EXPECT_EQ(_charconv::wcs2utf8(L""), "");
    EXPECT_EQ(_charconv::utf82wcs(""), L"");
}

TEST(Charconv, Utf8ReadingRefusesMalformedBytes) {
    // There are three refusals: a byte that cannot start a sequence, input that ends inside a
    // sequence, and a byte inside a sequence that lacks the 10xxxxxx continuation form.
    const std::string leader = "Incorrect UTF-8 character leader @ zuzivu/vivirovar/utils/charconv, 268";
    const std::string incomplete = "Incomplete UTF-8 character @ zuzivu/vivirovar/utils/charconv, 279";
    const std::string continuation =
        "Incorrect UTF-8 character continuation @ zuzivu/vivirovar/utils/charconv, 289";
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // With C3 41, the lead byte asks for one continuation, but 0x41 lacks the 10xxxxxx form. A
    // lead byte met in that place is refused the same way.
    const Case cases[] = {
        {"lone continuation byte", bytes({0x80}), leader},
        {"FE", bytes({0xFE}), leader},
        {"FF after text", bytes({0x41, 0xFF}), leader},
        {"truncated two-byte", bytes({0xC3}), incomplete},
        {"truncated six-byte", bytes({0xFC, 0x84, 0x80, 0x80, 0x80}), incomplete},
        {"ASCII where a continuation belongs", bytes({0xC3, 0x41}), continuation},
        {"lead byte where a continuation belongs", bytes({0xE2, 0x82, 0xE2}), continuation},
        // The error is found even when it sits after many good characters.
        {"late error", std::string(1000, 'a') + bytes({0xC3}), incomplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of([&] { _charconv::utf82wcs(c.input); }), c.expected);
    }
}

TEST(Charconv, Utf8ReadingAcceptsOverlongForms) {
    // Overlong forms are decoded, not refused: E0 81 81 carries the bits 0000 000001 000001, which
    // is 0x41.
    EXPECT_EQ(_charconv::utf82wcs(bytes({0xC0, 0x80})), std::wstring(1, L'\0'));
    EXPECT_EQ(_charconv::utf82wcs(bytes({0xE0, 0x81, 0x81})), L"A");
}

TEST(Charconv, SingleByteCharsets) {
    // Each Latin-1 byte becomes the code point of the same value.
    EXPECT_EQ(_charconv::latin12wcs(bytes({0x41, 0xE9, 0xFF})), L"A\u00e9\u00ff");
    EXPECT_EQ(_charconv::ascii2wcs(bytes({0x41, 0xFF})), L"A\u00ff");  // not refused
    // Latin-1 output accepts values up to 0xFF and ASCII output up to 0x7F. The cases below try
    // the first value past each limit, and a negative wchar_t.
    EXPECT_EQ(hex(_charconv::wcs2latin1(L"A\u00ff")), "41 FF");
    EXPECT_EQ(hex(_charconv::wcs2ascii(L"A\u007f")), "41 7F");

    struct Case {
        const char* name;
        bool latin1;
        std::wstring text;
        std::string expected;
    };
    const std::string latin1 = "Incorrect Latin1 character @ zuzivu/vivirovar/utils/charconv, 493";
    const std::string ascii = "Incorrect ASCII character @ zuzivu/vivirovar/utils/charconv, 518";
    const Case cases[] = {
        {"U+0100 to Latin-1", true, L"ab\u0100", latin1},
        {"U+1F600 to Latin-1", true, L"\U0001F600", latin1},
        {"negative to Latin-1", true, std::wstring(1, static_cast<wchar_t>(-1)), latin1},
        {"U+0080 to ASCII", false, L"\u0080", ascii},
        {"U+00FF to ASCII", false, L"x\u00ff", ascii},
        {"negative to ASCII", false, std::wstring(1, static_cast<wchar_t>(-1)), ascii},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of([&] {
                      c.latin1 ? _charconv::wcs2latin1(c.text) : _charconv::wcs2ascii(c.text);
                  }),
                  c.expected);
    }
}

// Each output begins with a mark, FE FF for big endian and FF FE for little, followed by two bytes
// per character. An empty text still gets the mark.
TEST(Charconv, Ucs2WritesTheMarkAndLow16Bits) {
    struct Case {
        std::wstring text;
        _charconv::ucs2order_t order;
        std::string expected;
    };
    const Case cases[] = {
        {L"A\u20ac", _charconv::UCS2_BIG_ENDIAN, "FE FF 00 41 20 AC"},
        {L"A\u20ac", _charconv::UCS2_LITTLE_ENDIAN, "FF FE 41 00 AC 20"},
        {L"", _charconv::UCS2_BIG_ENDIAN, "FE FF"},
        {L"\U0001F600", _charconv::UCS2_BIG_ENDIAN, "FE FF F6 00"},  // upper bits lost
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.expected));
        EXPECT_EQ(hex(_charconv::wcs2ucs2(c.text, c.order)), c.expected);
    }
    // ucs2order_t(1) gives the big-endian output with its mark.
    EXPECT_EQ(hex(_charconv::wcs2ucs2(L"A\u20ac", _charconv::ucs2order_t(1))), "FE FF 00 41 20 AC");
}

// A leading mark sets the order and is dropped, overriding the argument. Without a mark the
// argument decides, so 41 00 reads as 'A' in little endian but as U+4100 in big endian.
TEST(Charconv, Ucs2ReadingHonoursTheMark) {
    struct Case {
        const char* name;
        std::string input;
        _charconv::ucs2order_t order;
        std::wstring expected;
    };
    const Case cases[] = {
        {"big-endian mark wins", bytes({0xFE, 0xFF, 0x00, 0x41}), _charconv::UCS2_LITTLE_ENDIAN, L"A"},
        {"little-endian mark wins", bytes({0xFF, 0xFE, 0x41, 0x00}), _charconv::UCS2_BIG_ENDIAN, L"A"},
        {"no mark, little", bytes({0x41, 0x00}), _charconv::UCS2_LITTLE_ENDIAN, L"A"},
        {"no mark, big", bytes({0x41, 0x00}), _charconv::UCS2_BIG_ENDIAN, L"\u4100"},
        {"mark only", bytes({0xFE, 0xFF}), _charconv::UCS2_LITTLE_ENDIAN, L""},
        {"empty", "", _charconv::UCS2_BIG_ENDIAN, L""},
        {"high values", bytes({0xFF, 0xFF, 0xAC, 0x20}), _charconv::UCS2_BIG_ENDIAN, L"\uffff\uac20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_charconv::ucs22wcs(c.input, c.order), c.expected);
    }
    // An odd byte count is refused, even after a mark: FE FF 00 leaves one byte over.
    for (const auto& odd : {bytes({0x41}), bytes({0xFE, 0xFF, 0x00})}) {
        EXPECT_EQ(error_of([&] { _charconv::ucs22wcs(odd, _charconv::UCS2_BIG_ENDIAN); }),
                  "Invalid length of UCS-2 string @ zuzivu/vivirovar/utils/charconv, 410");
    }
}

TEST(Charconv, MultibyteInAUtf8Locale) {
    // The test program runs under C.UTF-8.
    struct Case {
        const char* name;
        std::string input;
        std::wstring expected;
    };
    // Each undecodable byte becomes '?', so the truncated E2 82 yields two. With C3 41, the 'A'
    // after the bad lead is decoded on its own. An embedded NUL is kept rather than ending the
    // conversion.
    const Case cases[] = {
        {"plain", "/tmp/a.tif", L"/tmp/a.tif"},
        {"accented", "caf" + bytes({0xC3, 0xA9}), L"caf\u00e9"},
        {"emoji", bytes({0xF0, 0x9F, 0x98, 0x80}), L"\U0001F600"},
        {"invalid byte", "a" + bytes({0xFF}) + "b", L"a?b"},
        {"truncated at the end", "a" + bytes({0xE2, 0x82}), L"a??"},
        {"bad continuation", bytes({0xC3, 0x41}), L"?A"},
        {"NUL inside", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_charconv::mbs2wcs(c.input), c.expected);
    }
    // Under this locale, wcs2mbs writes UTF-8.
    EXPECT_EQ(hex(_charconv::wcs2mbs(L"caf\u00e9\U0001F600")), "63 61 66 C3 A9 F0 9F 98 80");
    // A surrogate has no UTF-8 form in the locale's encoding.
    EXPECT_EQ(_charconv::wcs2mbs(std::wstring(L"a") + wchar_t(0xD800) + L"b"), "a?b");
    EXPECT_EQ(_charconv::wcs2mbs(L""), "");
}

// glibc's iconv as the reference for the Unicode encodings.
std::string iconv_convert(const char* to, const char* from, const std::string& input) {
    // The output buffer holds four bytes per input byte plus 16. A failed conversion is reported
    // together with errno, but whatever was written is still returned.
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " -> " << to;
    std::string out(input.size() * 4 + 16, '\0');
    char* in_ptr = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    EXPECT_NE(rc, static_cast<std::size_t>(-1)) << "errno " << errno;
    iconv_close(cd);
    // out_left counts the unused bytes, so this trims the buffer to what iconv wrote.
    out.resize(out.size() - out_left);
    return out;
}

// These are the raw bytes of the wchar_t array in native order, the layout iconv expects for
// WCHAR_T.
std::string wide_bytes(const std::wstring& w) {
    return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
}

TEST(Charconv, AgreesWithIconvOnValidText) {
    const std::wstring texts[] = {
        L"",
        L"plain ASCII text",
        L"caf\u00e9 cr\u00e8me br\u00fbl\u00e9e",
        L"\u20ac 1,99 \u2014 \u00a9 2008",
        L"\u65e5\u672c\u8a9e \u0420\u0443\u0441\u0441\u043a\u0438\u0439",
        L"\U0001F600 \U00010000 \U0010FFFF",
        std::wstring(L"nul\0inside", 10),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(_charconv::wcs2utf8(text));
        // On valid text, UTF-8 must match iconv byte for byte in both directions.
        const std::string utf8 = iconv_convert("UTF-8", "WCHAR_T", wide_bytes(text));
        EXPECT_EQ(hex(_charconv::wcs2utf8(text)), hex(utf8));
        EXPECT_EQ(_charconv::utf82wcs(utf8), text);

        // UCS-2 holds only values up to 0xFFFF, so a text with a character beyond it, such as the
        // emoji line, skips these checks.
        bool bmp = true;
        for (wchar_t c : text) bmp = bmp && c <= 0xFFFF;
        if (bmp) {
            const std::string be = iconv_convert("UCS-2BE", "WCHAR_T", wide_bytes(text));
            const std::string le = iconv_convert("UCS-2LE", "WCHAR_T", wide_bytes(text));
            // iconv's UCS-2BE and UCS-2LE output has no mark, so the expected text adds the one
            // wcs2ucs2 writes. ucs22wcs gets the unmarked bytes and relies on the order argument.
            EXPECT_EQ(hex(_charconv::wcs2ucs2(text, _charconv::UCS2_BIG_ENDIAN)),
                      hex("\xFE\xFF" + be));
            EXPECT_EQ(hex(_charconv::wcs2ucs2(text, _charconv::UCS2_LITTLE_ENDIAN)),
                      hex("\xFF\xFE" + le));
            EXPECT_EQ(_charconv::ucs22wcs(be, _charconv::UCS2_BIG_ENDIAN), text);
            EXPECT_EQ(_charconv::ucs22wcs(le, _charconv::UCS2_LITTLE_ENDIAN), text);
        }
        // Only texts with every character at or below 0xFF are compared as Latin-1. The accented
        // French line qualifies; the line with the euro sign does not.
        bool latin1 = true;
        for (wchar_t c : text) latin1 = latin1 && c <= 0xFF;
        if (latin1) {
            const std::string l1 = iconv_convert("ISO-8859-1", "WCHAR_T", wide_bytes(text));
            EXPECT_EQ(hex(_charconv::wcs2latin1(text)), hex(l1));
            EXPECT_EQ(_charconv::latin12wcs(l1), text);
        }
    }
}

}  // namespace
