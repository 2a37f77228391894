/*
 * Table-driven tests of the message formatter for both char and wchar_t. A pattern is parsed when
 * the formatter is built, and each % binds the next argument index in order. str() renders the
 * result, leaving unbound indexes as written. Malformed patterns must throw from the constructor
 * with a fixed message and position. Further tests cover how single values render, that % returns
 * a new formatter while %= binds in place, and that copies keep their bindings separate.
 */
#include "zuzivu/utils/mformat.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"

namespace {

using vov::utils::_basic_mformat;

struct FormatCase {
    const char* pattern;
    std::vector<std::string> args;
    const char* expected;
};

// In the rows below, {"{01}", {"a"}} stays "{01}" because only index 0 is bound, while with
// {"a","b"} the leading zero is dropped and index 1 gives "b". Quotes make braces literal, and ''
// yields one quote.
const FormatCase kFormatCases[] = {
    {"{0}, {1}", {"scene.tif", "42"}, "scene.tif, 42"},
    {"Can''t open file ''{0}''", {"beach.jpg"}, "Can't open file 'beach.jpg'"},
    {"{1} before {0}", {"dusk", "dawn"}, "dawn before dusk"},
    {"{0} and {0}", {"salt"}, "salt and salt"},
    {"'{0}' is {0}", {"5"}, "{0} is 5"},
    {"{0} of {1}", {"3"}, "3 of {1}"},
    {"{0}", {"first", "second"}, "first"},
    {"{0}", {}, "{0}"},
    {"{2} left", {"7", "8", "9"}, "9 left"},
    {"{007}", {}, "{007}"},
    {"{01}", {"a"}, "{01}"},
    {"{01}", {"a", "b"}, "b"},
    {"{07} items", {"1", "2", "3", "4", "5", "6", "7", "8"}, "8 items"},
    {"it''s", {}, "it's"},
    {"''start and end''", {}, "'start and end'"},
    {"'it''s'", {}, "its"},
    {"'open end", {}, "open end"},
    {"end'", {}, "end'"},
    {"a } b", {}, "a } b"},
    {"'{x}' {0}", {"y"}, "{x} y"},
    {"", {"x"}, ""},
};

struct ErrorCase {
    const char* pattern;
    const char* what;
};

// Positions count from 0 in the pattern: in "size {x}" the brace is at 5 and the bad character x
// is at 6.
const ErrorCase kErrorCases[] = {
    {"{}", "Template error: empty argument at 1"},
    {"size {x}", "Template error: illegal argument index at 6"},
    {"{ 0}", "Template error: illegal argument index at 1"},
    {"{-1}", "Template error: illegal argument index at 1"},
    {"{0", "Template error: unfinished argument index"},
    {"text {", "Template error: unfinished argument index"},
    // 2^64 does not fit the index: the first digit that overflows is named.
    {"{18446744073709551616}", "Template error: illegal argument index at 20"},
};

// Byte-by-byte conversions, exact only for ASCII, which every table string is.
std::string narrow(const std::string& s) { return s; }
std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

template <class Ch>
std::basic_string<Ch> widen(const std::string& s) {
    return std::basic_string<Ch>(s.begin(), s.end());
}

template <class Ch>
class MformatTable : public testing::Test {};

using CharTypes = testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(MformatTable, CharTypes);

TYPED_TEST(MformatTable, BindsArgumentsInOrder) {
    for (const auto& c : kFormatCases) {
        SCOPED_TRACE(c.pattern);
        // The same table runs for both character types, so wide and narrow formatters must give
        // the same text.
        _basic_mformat<TypeParam> format(widen<TypeParam>(c.pattern));
        for (const auto& arg : c.args) format = format % widen<TypeParam>(arg);
        EXPECT_EQ(narrow(format.str()), c.expected);
    }
}

TYPED_TEST(MformatTable, RejectsMalformedPatterns) {
    for (const auto& c : kErrorCases) {
        SCOPED_TRACE(c.pattern);
        try {
            _basic_mformat<TypeParam> format(widen<TypeParam>(c.pattern));
            // Reached only if the constructor accepts the pattern; the error must come at parse
            // time, not from str().
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), c.what);
            EXPECT_STREQ(e.why(), "");
            EXPECT_STREQ(e.where(), "zuzivu/zuzivu/utils/mformat, 30");
        }
    }
}

TEST(Mformat, RendersArgumentTypesInTheClassicLocale) {
    using vov::utils::_mformat;
    const _mformat f("{0}");
    EXPECT_EQ((f % -42).str(), "-42");
    EXPECT_EQ((f % 7LL).str(), "7");
    EXPECT_EQ((f % 4000000000u).str(), "4000000000");
    EXPECT_EQ((f % 18446744073709551615ul).str(), "18446744073709551615");
    EXPECT_EQ((f % true).str(), "1");
    EXPECT_EQ((f % false).str(), "0");
    // Floats use default stream formatting with six significant digits, so 1234567 rounds to
    // 1.23457e+06.
    EXPECT_EQ((f % 0.5f).str(), "0.5");
    EXPECT_EQ((f % 1.5e6f).str(), "1.5e+06");
    EXPECT_EQ((f % 1234567.f).str(), "1.23457e+06");
    EXPECT_EQ((f % std::streampos(1234)).str(), "1234");
    EXPECT_EQ((f % "text").str(), "text");
    EXPECT_EQ((f % std::string("s")).str(), "s");
}

TEST(Mformat, PercentLeavesItsOperandAndBindAfterStrShows) {
    vov::utils::_mformat base("{0}-{1}");
    // base stays unbound here; b's first % fills index 0 with "y" and the second fills index 1
    // with "z".
    const auto a = base % "x";
    const auto b = base % "y" % "z";
    EXPECT_EQ(base.str(), "{0}-{1}");
    EXPECT_EQ(a.str(), "x-{1}");
    EXPECT_EQ(b.str(), "y-z");

    base %= "p";
    EXPECT_EQ(base.str(), "p-{1}");
    base %= "q";
    EXPECT_EQ(base.str(), "p-q");
}

TEST(Mformat, CopiesAreIndependent) {
    vov::utils::_mformat original("{0}{1}");
    original %= "a";
    vov::utils::_mformat copy(original);
    copy %= "b";
    original %= "c";
    EXPECT_EQ(copy.str(), "ab");
    EXPECT_EQ(original.str(), "ac");
}

}  // namespace
