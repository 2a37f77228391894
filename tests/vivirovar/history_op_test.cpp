/*
 * Tests the text form of a _history_op record: writing it with operator<<, reading it back with
 * operator>>, and the XML and substring helpers used along the way. A record holds software,
 * version and date-and-time texts plus a list of operation texts. Each text is written as a
 * keyword line, with wide text turned into UTF-8 and XML special characters replaced by entities.
 * The write and read helpers wrap string streams, so one case can write a record and read it back.
 * expect_same compares all four getters.
 */
#include "vivirovar/history_op.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"

namespace {

using vov::image::_history_op;

// Operations keep the order given here; the expected texts list one Operation line per entry in
// that same order.
_history_op make_record(std::wstring software, std::wstring version, std::wstring when,
                        std::vector<std::wstring> operations) {
    return _history_op(software, version, when, operations);
}

// Serializes into a narrow string, so the expected texts below are UTF-8 byte strings.
std::string write(const _history_op& record) {
    std::ostringstream out;
    out << record;
    return out.str();
}

// Reads into a default-constructed record; any reader error propagates to the caller as an
// exception.
_history_op read(const std::string& text) {
    std::istringstream in(text);
    _history_op record;
    in >> record;
    return record;
}

// Compares field by field, so a failure names the field that differs.
void expect_same(const _history_op& a, const _history_op& b) {
    EXPECT_EQ(a.get_software(), b.get_software());
    EXPECT_EQ(a.get_version(), b.get_version());
    EXPECT_EQ(a.get_datetime(), b.get_datetime());
    EXPECT_EQ(a.get_operations(), b.get_operations());
}

TEST(HistoryOp, WritesTheTextForm) {
    struct Case {
        const char* name;
        _history_op record;
        const char* text;
    };
    // Each field is written as its keyword, one space and the escaped text. There is no Operation
    // line when the list is empty. Escaping is applied once to the raw text, so an existing &amp;
    // becomes &amp;amp;.
    const Case cases[] = {
        {"example", make_record(L"S", L"2.1", L"2010-05-04 12:30:00", {L"step(0.5)", L"it's"}),
         "Software S\nVersion 2.1\nDate and time 2010-05-04 12:30:00\n"
         "Operation step(0.5)\nOperation it&apos;s\n"},
        {"no operations", make_record(L"S", L"1", L"now", {}),
         "Software S\nVersion 1\nDate and time now\n"},
        {"empty texts", make_record(L"", L"", L"", {L""}),
         "Software \nVersion \nDate and time \nOperation \n"},
        {"entities", make_record(L"a&b", L"<1>", L"\"q\"", {L"&amp;"}),
         "Software a&amp;b\nVersion &lt;1&gt;\nDate and time &quot;q&quot;\n"
         "Operation &amp;amp;\n"},
        {"utf-8", make_record(L"\u0420\u0415\u0412", L"1", L"t", {L"\u044f\u0440\u043a\u043e"}),
         "Software \xd0\xa0\xd0\x95\xd0\x92\nVersion 1\nDate and time t\n"
         "Operation \xd1\x8f\xd1\x80\xd0\xba\xd0\xbe\n"},
        // A line break cannot be carried by the line-oriented form: the
        // writer puts a blank in its place so that the record stays readable.
        {"line breaks", make_record(L"a\nb", L"1", L"t", {L"x\ny\n"}),
         "Software a b\nVersion 1\nDate and time t\nOperation x y \n"},
    };
    // The trace names the case, because the expected texts alone are hard to tell apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write(c.record), c.text);
    }
}

// Each record must read back as itself. This covers empty texts, entity-like strings that must not
// be decoded twice, a character outside the basic plane and a trailing CR.
TEST(HistoryOp, RoundTrips) {
    const _history_op records[] = {
        make_record(L"S", L"2.1", L"2010-05-04 12:30:00", {L"step(0.5)", L"it's"}),
        make_record(L"S", L"1", L"now", {}),
        make_record(L"", L"", L"", {L"", L""}),
        make_record(L"x<y & 'z' \"w\"", L"&lt;", L"&amp;amp;", {L"&", L"&bogus;", L"&#38;"}),
        make_record(L"\u0420\u0415\u0412 \U0001F600", L"1", L"t", {L"\u044f\u0440\u043a\u043e"}),
        make_record(L"cr\r", L"1\r", L"t", {L"op\r"}),
    };
    for (const auto& record : records) {
        // The trace shows the written form, so a failing case can be read directly.
        SCOPED_TRACE(write(record));
        expect_same(read(write(record)), record);
    }
    // What was written with a line break reads back with a blank.
    expect_same(read(write(make_record(L"a\nb", L"1", L"t", {L"x\ny"}))),
                make_record(L"a b", L"1", L"t", {L"x y"}));
}

// Blanks before a keyword are skipped, and a last Operation line without a final newline is still
// read.
TEST(HistoryOp, ReaderIsLenientBeforeKeywordsOnly) {
    expect_same(read("  Software X\nVersion 1\nDate and time t\n  Operation o"),
                make_record(L"X", L"1", L"t", {L"o"}));
    // Lines are split at LF only; a CR stays with its text.
    expect_same(read("Software X\r\nVersion 1\r\nDate and time t\r\n"),
                make_record(L"X\r", L"1\r", L"t\r", {}));
}

// Each malformed input must throw the runtime error with these what and where texts. The record
// then shows how far reading got: the three texts are replaced only if the error came after them,
// and in every case here the operation list stays unchanged.
TEST(HistoryOp, ReaderErrors) {
    const _history_op before = make_record(L"old", L"0", L"then", {L"kept"});
    struct Case {
        const char* text;
        bool texts_replaced;  // the error came after the three texts
    };
    // These inputs fail before the texts are stored: empty input, a missing date line, a keyword
    // run into its text and keywords out of order. A blank line, or a line without the Operation
    // keyword after the three texts, fails after they are stored.
    const Case cases[] = {
        {"", false},
        {"Software X\nVersion 1\n", false},
        {"SoftwareX\nVersion 1\nDate and time t\n", false},
        {"Version 1\nSoftware X\nDate and time t\n", false},
        {"Software X\nVersion 1\nDate and time t\n\nOperation o\n", true},
        {"Software X\nVersion 1\nDate and time t\nOperation a\nb\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from a filled record shows which fields a failed read overwrote.
        _history_op record = before;
        std::istringstream in(c.text);
        try {
            in >> record;
            ADD_FAILURE() << "read without error";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "Can't find substring");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/history_op, 145");
        }
        EXPECT_EQ(record.get_software(), c.texts_replaced ? L"X" : L"old");
        EXPECT_EQ(record.get_operations(), before.get_operations());
    }
    // Bytes that are not valid UTF-8 inside a text are refused with the same error type.
    EXPECT_THROW(read("Software \xff\nVersion 1\nDate and time t\n"), vov::_brxerror_runtime);
}

TEST(HistoryOp, TextUtilities) {
    using vov::image::escape_xml;
    using vov::image::scan_string;
    using vov::image::unescape_xml;
    // These pairs must map both ways. escape_xml replaces only the five characters &<>'" and
    // leaves every other byte as it is, including UTF-8 sequences, tab, newline and an embedded
    // NUL.
    const std::pair<std::string, std::string> escaped[] = {
        {"a&b", "a&amp;b"},
        {"&<>'\"", "&amp;&lt;&gt;&apos;&quot;"},
        {"&amp;", "&amp;amp;"},
        {"\xd0\xaf\t\n", "\xd0\xaf\t\n"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [text, expected] : escaped) {
        SCOPED_TRACE(text);
        EXPECT_EQ(escape_xml(text), expected);
        EXPECT_EQ(unescape_xml(expected), text);
    }
    // These cases check unescape_xml in one direction only. It decodes the named entities in a
    // single left-to-right pass, so &amp;amp; becomes &amp;. Unknown, numeric, unterminated and
    // lone ampersands stay literal, and in &&lt; the first & is kept while the second starts an
    // entity.
    const std::pair<const char*, const char*> unescaped[] = {
        {"a&amp;amp;b", "a&amp;b"}, {"&amp;lt;", "&lt;"}, {"&bogus;", "&bogus;"},
        {"&", "&"},                 {"a&", "a&"},         {"&#38;", "&#38;"},
        {"&lt", "&lt"},             {"&&lt;", "&<"},
    };
    for (const auto& [text, expected] : unescaped) {
        SCOPED_TRACE(text);
        EXPECT_EQ(unescape_xml(text), expected);
    }

    // scan_string returns the text after the first match: in "abcabc" the first "bc" ends at index
    // 3, leaving "abc".
    EXPECT_EQ(scan_string("abcabc", "bc"), "abc");
    EXPECT_EQ(scan_string("abc", "bc"), "");
    // An empty pattern matches at the start, so the whole text is returned; a pattern that is
    // absent throws.
    EXPECT_EQ(scan_string("abc", ""), "abc");
    EXPECT_THROW(scan_string("abcabc", "x"), vov::_brxerror_runtime);
    // Entry 0 lists the escaped characters and entry i+1 holds the entity for character i. The
    // apostrophe is character 3, so its entity is entry 4.
    EXPECT_STREQ(vov::image::g_xmlmap[0], "&<>'\"");
    EXPECT_STREQ(vov::image::g_xmlmap[4], "&apos;");
}

}  // namespace
