// The string routines: every length-prefixed result stays within 254
// characters with a zero byte after them, zero-terminated input is read to
// at most 32767 characters, placeholders, matching, four-character codes
// and the host's error string.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host_strings.h"

namespace {

using namespace vov::velmora;

// A length-prefixed string in a 256-byte buffer whose unused bytes are
// garbage, so a missing zero byte shows.
struct P {
    unsigned char b[256];
    P(const std::string& text = "") {
        std::memset(b, 0xEE, sizeof b);
        b[0] = static_cast<unsigned char>(text.size());
        std::memcpy(b + 1, text.data(), text.size());
    }
    std::string text() const { return std::string(reinterpret_cast<const char*>(b) + 1, b[0]); }
    // True when the byte right after the counted characters is zero.
    bool terminated() const { return b[b[0] + 1] == 0; }
};

// k200 pushes results past the limit (200 + 200 is cut to 254, which adds 54 more 'a'), k254 fills
// the limit exactly, and k255 uses the whole length byte, one character beyond it.
const std::string k200(200, 'a');
const std::string k254(254, 'b');
const std::string k255(255, 'c');

// One edit case: the start text, an operation on the buffer and the text expected afterwards.
struct EditCase {
    const char* name;
    std::string start;
    std::function<void(unsigned char*)> edit;
    std::string expected;
};

// AppendString takes a 1-based start and a count: with start 2 and count 2, "wxyz" gives "xy". A
// count past the end stops at the end, and a start past the end appends nothing. A character added
// to a full 254 is dropped, and a 255-character start is cut to 254. PIParamText puts the three
// texts in place of ^0, ^1 and ^2, leaves ^3 and a lone ^ as they are, and inserts nothing for a
// null text.
TEST(PluginHostStrings, EditsStayWithin254CharactersAndEndWithZero) {
    const EditCase cases[] = {
        {"reset", "abc", [](unsigned char* s) { PIResetString(s); }, ""},
        {"append part", "ab",
         [](unsigned char* s) { AppendString(s, P("wxyz").b, 2, 2); }, "abxy"},
        {"append past the end of the source", "ab",
         [](unsigned char* s) { AppendString(s, P("wxyz").b, 3, 10); }, "abyz"},
        {"append nothing", "ab", [](unsigned char* s) { AppendString(s, P("wxyz").b, 5, 3); },
         "ab"},
        {"append beyond 254", k200, [](unsigned char* s) { AppendString(s, P(k200).b, 1, 200); },
         k200 + std::string(54, 'a')},
        {"char", "ab", [](unsigned char* s) { AppendCharToString(s, 'c'); }, "abc"},
        {"char onto 254", k254, [](unsigned char* s) { AppendCharToString(s, 'c'); }, k254},
        {"char onto 255 cuts it", k255, [](unsigned char* s) { AppendCharToString(s, 'd'); },
         k255.substr(0, 254)},
        {"insert", "tail", [](unsigned char* s) { PStrInsert(s, P("head ").b); }, "head tail"},
        {"insert beyond 254", k200, [](unsigned char* s) { PStrInsert(s, P(k200).b); },
         std::string(254, 'a')},
        {"cat", "one", [](unsigned char* s) { PStrCat(s, P(" two").b); }, "one two"},
        {"cat 255 characters", "", [](unsigned char* s) { PStrCat(s, P(k255).b); },
         k255.substr(0, 254)},
        {"cat onto itself", "ab", [](unsigned char* s) { PStrCat(s, s); }, "abab"},
        {"zero-terminated cat", "x=", [](unsigned char* s) { HostStringCat(s, "12"); }, "x=12"},
        {"zero-terminated cat beyond 254", k200,
         [](unsigned char* s) { HostStringCat(s, k200.c_str()); }, k200 + std::string(54, 'a')},
        {"zero-terminated in", "old", [](unsigned char* s) { CToPStr("new", s); }, "new"},
        {"zero-terminated in, 300 characters", "",
         [](unsigned char* s) { CToPStr(std::string(300, 'e').c_str(), s); }, std::string(254, 'e')},
        {"lowered", "AZaz@[09`{", [](unsigned char* s) { UpperToLower(s); }, "azaz@[09`{"},
        {"lowered, not beyond ASCII", "\xC0\xC9", [](unsigned char* s) { UpperToLower(s); },
         "\xC0\xC9"},
        {"placeholders", "^0 of ^1^2, ^3 ^",
         [](unsigned char* s) { PIParamText(s, P("2").b, P("5").b, P("!").b); },
         "2 of 5!, ^3 ^"},
        {"repeated placeholder", "^1^1",
         [](unsigned char* s) { PIParamText(s, nullptr, P("ab").b, nullptr); }, "abab"},
        {"placeholder without text", "[^0]",
         [](unsigned char* s) { PIParamText(s, nullptr, nullptr, nullptr); }, "[]"},
        {"placeholders beyond 254", "^0^0",
         [](unsigned char* s) { PIParamText(s, P(k200).b, nullptr, nullptr); },
         k200 + std::string(54, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        P s(c.start);
        // Every edit runs on a fresh 0xEE-filled buffer, so terminated() checks a zero byte that
        // the edit itself wrote.
        c.edit(s.b);
        EXPECT_EQ(s.text(), c.expected);
        EXPECT_TRUE(s.terminated());
    }
}

// PIstrlen counts up to 32767 characters and stops there even when the text goes on.
TEST(PluginHostStrings, ZeroTerminatedInputIsReadTo32767Characters) {
    const struct {
        std::size_t length;
        std::size_t counted;
    } cases[] = {{0, 0}, {5, 5}, {32767, 32767}, {32768, 32767}, {50000, 32767}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string s(c.length, 'q');
        EXPECT_EQ(PIstrlen(s.c_str()), c.counted);
    }
    // A block without a zero byte in its first 32767 characters is not read
    // beyond them.
    std::vector<char> unending(32767, 'u');
    // The vector has exactly 32767 characters and no zero byte, so passing this case means the
    // count stops at the cap without reading beyond the vector.
    EXPECT_EQ(PIstrlen(unending.data()), 32767u);

    char out[256];
    // The '#' fill shows that PToCStr writes its own zero byte. All 255 characters come through,
    // unlike the length-prefixed results, which are limited to 254.
    std::memset(out, '#', sizeof out);
    PToCStr(P(k255).b, out);
    EXPECT_EQ(std::string(out), k255);
}

// HostMatch compares the first `length` characters of the text with the whole pattern and returns
// 0 on a match and -1 otherwise. So "Lumen.exe" against "Lumen" fails at length 9 but matches at
// length 5.
TEST(PluginHostStrings, MatchesWholeTextsOptionallyIgnoringCase) {
    const struct {
        const char* text;
        const char* pattern;
        bool ignore_case;
        std::size_t length;
        int16 expected;
    } cases[] = {
        {"Lumen", "Lumen", false, 5, 0},
        {"lumen", "LUMEN", true, 5, 0},
        {"lumen", "LUMEN", false, 5, -1},
        {"Lumen.exe", "Lumen", true, 9, -1},
        {"Lumen", "Lumen.exe", true, 5, -1},
        {"Lumen.exe", "Lumen", true, 5, 0},  // the text's first five characters
        {"", "", true, 0, 0},
        {"x", "y", true, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(HostMatch(c.text, c.pattern, c.ignore_case, c.length), c.expected);
        // HostStringMatch compares whole length-prefixed strings, so it is checked only where the
        // length covers the whole text.
        if (std::strlen(c.text) == c.length) {
            EXPECT_EQ(HostStringMatch(P(c.text).b, P(c.pattern).b, c.ignore_case), c.expected);
        }
    }
}

// The first character goes into the most significant byte: "Parm" gives 0x5061726D.
TEST(PluginHostStrings, FourCharacterCodesAreMostSignificantFirst) {
    const struct {
        const char* text;
        ResType code;
    } cases[] = {{"Parm", 0x5061726D}, {"STR ", 0x53545220}, {"8BIM", 0x3842494D}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PIChar2Type(c.text), c.code);
        // The '#' fill shows that PIType2Char writes four characters and a zero byte.
        char back[5] = {'#', '#', '#', '#', '#'};
        PIType2Char(c.code, back);
        EXPECT_EQ(std::string(back), c.text);
    }
    // A short text is not read beyond its end.
    EXPECT_EQ(PIChar2Type("ab"), 0x61620000u);
}

TEST(PluginHostStrings, BlocksMoveEvenWhenTheyOverlap) {
    char s[] = "abcdef";
    // HostBlockMove takes the source first: moving "abc" from s onto s + 2 gives "ababcf" despite
    // the overlap.
    HostBlockMove(s, s + 2, 3);
    EXPECT_STREQ(s, "ababcf");
    // HostCopy takes the destination first: it copies the four characters at s + 1 ("babc") onto
    // s.
    HostCopy(s, s + 1, 4);
    EXPECT_STREQ(s, "babccf");
}

TEST(PluginHostStrings, ErrorsGoIntoTheHostsErrorString) {
    Str255 host_string;
    // The 0xEE fill checks that the host's string gets its zero byte after the message.
    std::memset(host_string, 0xEE, sizeof host_string);
    EXPECT_EQ(HostReportError(&host_string, P("The file is damaged.").b), vav_host::kReportString);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(host_string) + 1, host_string[0]),
              "The file is damaged.");
    EXPECT_EQ(host_string[host_string[0] + 1], 0);
    // A 255-character message is cut to 254 characters, and the zero byte lands at index 255.
    EXPECT_EQ(HostReportError(&host_string, P(k255).b), vav_host::kReportString);
    EXPECT_EQ(host_string[0], 254);
    EXPECT_EQ(host_string[255], 0);
    // Without a host string the error is reported as kHostInsufficient.
    EXPECT_EQ(HostReportError(nullptr, P("lost").b), vav_host::kHostInsufficient);
}

}  // namespace
