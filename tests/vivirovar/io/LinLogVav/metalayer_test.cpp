/*
 * Tests metalayer's version strings: _mkascii spells a 32-bit number as four characters,
 * check_format and check_vav compare a stored version with the build's own, and is_ivrx marks
 * legacy data by the format version.
 */
#include "vivirovar/io/LinLogVav/metalayer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vov::iVav::metalayer;

TEST(Metalayer, VersionStringsSpellTheNumbersByteByByte) {
    struct Case {
        std::uint32_t number;
        std::string text;
    };
    // The expected text has one character per byte, most significant first, each byte offset by
    // '0': 0x0A gives 0x3A and 0x00 gives 0x30.
    const Case kCases[] = {
        {metalayer::u32FormatVersion, "0100"},
        {metalayer::u32VavVersion, "0204"},
        {metalayer::u32iVav, "0004"},
        // Bytes past 0xCF wrap around modulo 256.
        {0xD0FF0A00u, std::string("\x00\x2F\x3A\x30", 4)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(metalayer::_mkascii(c.number), c.text);
    }
    EXPECT_EQ(metalayer::internal_format_version(), "0100");
    EXPECT_EQ(metalayer::internal_vav_version(), "0204");
}

TEST(Metalayer, AcceptsVersionsNotNewerThanItsOwn) {
    struct Case {
        std::string version;
        bool format_ok;
        bool vav_ok;
    };
    // A result of 0 or less means not newer: format accepts up to 0100 and vav up to 0204, and any
    // string not four characters long is refused.
    const Case kCases[] = {
        {"0100", true, true},   {"0099", true, true},   {"0004", true, true},
        {"0101", false, true},  {"1000", false, false}, {"010", false, false},
        {"01000", false, false}, {"0204", false, true},  {"0205", false, false},
        {"", false, false},
        // Bytes compare unsigned: a high byte is newer, not older.
        {"\xFF" "000", false, false},
    };
    const metalayer m;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(m.check_format(c.version) <= 0, c.format_ok);
        EXPECT_EQ(m.check_vav(c.version) <= 0, c.vav_ok);
    }
    EXPECT_EQ(m.check_format("0100"), 0);
    EXPECT_EQ(m.check_format("012"), 1);
    EXPECT_LT(m.check_vav("0100"), 0);
}

TEST(Metalayer, LegacyDataIsMarkedByTheFormatVersionAlone) {
    metalayer m;
    EXPECT_FALSE(m.is_ivrx());
    m.format_version() = "0004";
    EXPECT_TRUE(m.is_ivrx());
    m.format_version() = "0100";
    m.vav_version() = "0004";
    EXPECT_FALSE(m.is_ivrx());
    // The trailing NUL makes a five-character string, which no longer matches: only the exact text
    // 0004 counts, and vav_version plays no part.
    m.format_version() = std::string("0004\0", 5);
    EXPECT_FALSE(m.is_ivrx());
}

}  // namespace
