/*
 * Tests the meta tag adapters. _meta_tag holds a type string, a value count and a data text.
 * Writer adapters encode ints, floats, rationals, strings, binary, objects and history records
 * into that text, and reader adapters parse it back or throw vov::_brxerror_runtime with fixed
 * messages and source locations. runtime_error_of turns a throwing call into its message, so
 * tables of cases can compare messages. make_tag builds tags with any type, size and data in order
 * to feed malformed input. Adapters made with create stay bound to the tag they were given:
 * writers reset it at once, and readers check its type when created and on every read.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/meta/meta_adapter_binary.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_history.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/meta_fixtures.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::image;

using vov::testing::make_tag;

// Runs the call and returns the runtime error it raises ("" when none).
std::string runtime_error_of(const std::function<void()>& call, std::string* where = nullptr) {
    try {
        call();
    } catch (const vov::_brxerror_runtime& e) {
        if (where) *where = e.where();
        return e.what();
    }
    return "";
}

TEST(MetaTag, DefaultAndEquality) {
    // The default type string matches no reader, which is why the error table uses this tag for
    // the "not integer/float/history" cases.
    const _meta_tag tag;
    EXPECT_EQ(tag.type(), "unknown TYPE");
    EXPECT_EQ(tag.size(), 0u);
    EXPECT_EQ(tag.data(), "");

    // Equality compares type, size and the exact data text. Floats are written tab-terminated, so
    // "0.50\t" differs from "0.5\t" even though the value is the same.
    EXPECT_EQ(make_tag(G_MTT_FLOAT, 1, "0.5\t"), _meta_tag_write_float::create_tag(0.5f));
    // The same value in another written form is another tag.
    EXPECT_FALSE(make_tag(G_MTT_FLOAT, 1, "0.50\t") == _meta_tag_write_float::create_tag(0.5f));
    EXPECT_FALSE(make_tag(G_MTT_FLOAT, 2, "0.5\t") == _meta_tag_write_float::create_tag(0.5f));
    EXPECT_FALSE(make_tag(G_MTT_INTEGER, 1, "0.5\t") == _meta_tag_write_float::create_tag(0.5f));
}

TEST(MetaTag, RationalEquality) {
    struct Case {
        _rational a, b;
        bool equal;
    };
    // Values compare by ratio, so 2/4 equals 1/2, and sign matters, so -1/2 differs from 1/2. Zero
    // denominators are special: 1/0 equals 5/0, but 0/0 matches neither 0/1 nor 5/0.
    const Case cases[] = {
        {{0, 0}, {0, 0}, true},   {{0, 0}, {0, 1}, false}, {{0, 1}, {0, 5}, true},
        {{0, 1}, {0, 0}, false},  {{2, 4}, {1, 2}, true},  {{1, 2}, {3, 6}, true},
        {{1, 0}, {5, 0}, true},   {{0, 1}, {1, 0}, false}, {{1, 0}, {0, 1}, false},
        {{-1, 2}, {1, 2}, false}, {{-2, 4}, {-1, 2}, true}, {{1, 3}, {1, 2}, false},
        {{5, 0}, {0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.numerator) + "/" + std::to_string(c.a.denominator) +
                     " vs " + std::to_string(c.b.numerator) + "/" +
                     std::to_string(c.b.denominator));
        EXPECT_EQ(c.a == c.b, c.equal);
    }
    // A default rational is 0/1, not 0/0.
    const _rational zero;
    EXPECT_EQ(zero.numerator, 0);
    EXPECT_EQ(zero.denominator, 1u);
}

TEST(MetaAdapter, WritersEncodeValues) {
    struct Case {
        const char* name;
        _meta_tag tag;
        const char* type;
        unsigned long size;
        const char* data;
    };
    // Every number is followed by a tab and floats get six significant digits, so 123.4567 becomes
    // "123.457" and 1e7 becomes "1e+07". An empty float vector gives size 0 with no data, while an
    // empty string still has size 1. Strings are stored as UTF-8 without a tab, and binary as
    // base64.
    const Case cases[] = {
        {"float half", _meta_tag_write_float::create_tag(0.5f), G_MTT_FLOAT, 1, "0.5\t"},
        {"floats", _meta_tag_write_float::create_tag({100.f, 123.4567f, 1e7f, 1e-5f, -2.5f}),
         G_MTT_FLOAT, 5, "100\t123.457\t1e+07\t1e-05\t-2.5\t"},
        {"ints", _meta_tag_write_int::create_tag({3, -7}), G_MTT_INTEGER, 2, "3\t-7\t"},
        {"big int", _meta_tag_write_int::create_tag(1234567), G_MTT_INTEGER, 1, "1234567\t"},
        {"rational", _meta_tag_write_rational::create_tag(_rational(1, 3)), G_MTT_RATIONAL, 1,
         "1/3\t"},
        {"rationals",
         _meta_tag_write_rational::create_tag({_rational(-3, 4), _rational(-9223372036854775807L - 1,
                                                                          18446744073709551615UL)}),
         G_MTT_RATIONAL, 2, "-3/4\t-9223372036854775808/18446744073709551615\t"},
        {"empty floats", _meta_tag_write_float::create_tag(std::vector<float>{}), G_MTT_FLOAT, 0,
         ""},
        {"string", _meta_tag_write_string::create_tag(L"Z\u00fcrich \u20ac"), G_MTT_STRING, 1,
         "Z\xc3\xbcrich \xe2\x82\xac"},
        {"empty string", _meta_tag_write_string::create_tag(L""), G_MTT_STRING, 1, ""},
        {"binary", _meta_tag_write_binary::create_tag(std::string("\0\xff" "a", 3)), G_MTT_BINARY,
         1, "AP9h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tag.type(), c.type);
        EXPECT_EQ(c.tag.size(), c.size);
        EXPECT_EQ(c.tag.data(), c.data);
    }
}

TEST(MetaAdapter, ValuesReadBack) {
    // Reading goes through the six-digit text, so 123.4567f comes back as 123.457f and 1/3 as
    // 0.333333f.
    EXPECT_EQ(_meta_tag_read_float::get(_meta_tag_write_float::create_tag(123.4567f)), 123.457f);
    EXPECT_EQ(_meta_tag_read_float::get(_meta_tag_write_float::create_tag(1.f / 3)), 0.333333f);
    EXPECT_EQ(_meta_tag_read_float::get(_meta_tag_write_float::create_tag(2.5f)), 2.5f);

    const std::vector<int> ints = {0, -1, 2147483647, -2147483647 - 1};
    EXPECT_EQ(_meta_tag_read_int::mget(_meta_tag_write_int::create_tag(ints)), ints);

    // The largest unsigned long denominator survives the round trip.
    const std::vector<_rational> rationals = {{-3, 4}, {7, 1}, {1, 18446744073709551615UL}};
    const auto back = _meta_tag_read_rational::mget(_meta_tag_write_rational::create_tag(rationals));
    ASSERT_EQ(back.size(), rationals.size());
    for (std::size_t k = 0; k < back.size(); ++k) {
        EXPECT_EQ(back[k].numerator, rationals[k].numerator);
        EXPECT_EQ(back[k].denominator, rationals[k].denominator);
    }

    const std::wstring text = L"x<y & 'z' \u0416 \U0001F600";
    EXPECT_EQ(_meta_tag_read_string::wget(_meta_tag_write_string::create_tag(text)), text);
    // get narrows the text to Latin-1, so ÿ comes back as the single byte 0xff.
    EXPECT_EQ(_meta_tag_read_string::get(_meta_tag_write_string::create_tag(L"\u00ff")), "\xff");
    EXPECT_EQ(_meta_tag_read_string::wget(_meta_tag_write_string::create_tag(L"")), L"");

    std::string bytes;
    // All 256 byte values survive a binary round trip.
    for (int k = 0; k < 256; ++k) bytes += static_cast<char>(k);
    EXPECT_EQ(_meta_tag_read_binary::get(_meta_tag_write_binary::create_tag(bytes)), bytes);
}

TEST(MetaAdapter, DecodingFollowsStreamExtraction) {
    struct IntCase {
        const char* data;
        unsigned long size;
        std::vector<int> expected;  // empty: a data error
    };
    // Parsing follows stream extraction. Leading whitespace is skipped, trailing junk after a
    // number is ignored, and overflow fails. Only the first size values are read, and having fewer
    // values than size is a data error.
    const IntCase ints[] = {
        {"12abc", 1, {12}},
        {"  \t-5\t", 1, {-5}},
        {"1\t2\t3\t", 2, {1, 2}},  // values beyond size are ignored
        {"abc", 1, {}},
        {"99999999999\t", 1, {}},
        {"1\t2\t", 3, {}},  // fewer values than size
        {"", 1, {}},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.data);
        const _meta_tag tag = make_tag(G_MTT_INTEGER, c.size, c.data);
        if (c.expected.empty()) {
            EXPECT_EQ(runtime_error_of([&] { _meta_tag_read_int::mget(tag); }),
                      "Incorrect data of integer metatag");
        } else {
            EXPECT_EQ(_meta_tag_read_int::mget(tag), c.expected);
        }
    }

    // get returns the first value whatever the size says.
    EXPECT_EQ(_meta_tag_read_int::get(make_tag(G_MTT_INTEGER, 3, "4\t5\t6\t")), 4);
    // As with integers, the junk after the float is ignored.
    EXPECT_EQ(_meta_tag_read_float::get(make_tag(G_MTT_FLOAT, 2, "1e-3x")), 0.001f);

    struct RationalCase {
        const char* data;
        bool ok;
        long numerator;
        unsigned long denominator;
    };
    // The format is numerator, slash, denominator. Whitespace is allowed before either number but
    // not before the slash. A zero denominator, a missing part or another separator is refused.
    const RationalCase rationals[] = {
        {"-3/4\t", true, -3, 4}, {"3/ 4", true, 3, 4},  {" 3/4", true, 3, 4},
        {"3 /4", false, 0, 0},   {"3/0", false, 0, 0},  {"3:4", false, 0, 0},
        {"3", false, 0, 0},      {"/4", false, 0, 0},   {"x/4", false, 0, 0},
    };
    for (const auto& c : rationals) {
        SCOPED_TRACE(c.data);
        const _meta_tag tag = make_tag(G_MTT_RATIONAL, 1, c.data);
        if (!c.ok) {
            EXPECT_EQ(runtime_error_of([&] { _meta_tag_read_rational::get(tag); }),
                      "Incorrect data of rational metatag");
            EXPECT_EQ(runtime_error_of([&] { _meta_tag_read_rational::mget(tag); }),
                      "Incorrect data of rational metatag");
        } else {
            const _rational r = _meta_tag_read_rational::get(tag);
            EXPECT_EQ(r.numerator, c.numerator);
            EXPECT_EQ(r.denominator, c.denominator);
        }
    }
}

// Every reader error, each raised by a small fixture tag.
TEST(MetaAdapter, ReaderErrors) {
    const _meta_tag unknown;
    const _meta_tag bad_int = make_tag(G_MTT_INTEGER, 1, "x");
    const _meta_tag bad_float = make_tag(G_MTT_FLOAT, 1, "x");
    const _meta_tag bad_rational = make_tag(G_MTT_RATIONAL, 1, "1/0");
    // A default _history_op yields a history tag of size 0, which triggers the size error on read.
    const _meta_tag no_history = _meta_tag_write_history::create_tag(_history_op());
    struct Case {
        const char* message;
        const char* where;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Meta tag is not integer", "zuzivu/vivirovar/meta/meta_adapter_int, 81",
         [&] { _meta_tag_read_int::get(unknown); }},
        {"Incorrect size of integer metatag", "zuzivu/vivirovar/meta/meta_adapter_int, 89",
         [&] { _meta_tag_read_int::mget(_meta_tag_write_int::create_tag(std::vector<int>{})); }},
        {"Incorrect data of integer metatag", "zuzivu/vivirovar/meta/meta_adapter_int, 104",
         [&] { _meta_tag_read_int::get(bad_int); }},
        {"Meta tag is not float", "zuzivu/vivirovar/meta/meta_adapter_float, 84",
         [&] { _meta_tag_read_float::mget(unknown); }},
        {"Incorrect size of float metatag", "zuzivu/vivirovar/meta/meta_adapter_float, 90",
         [&] { _meta_tag_read_float::get(_meta_tag_write_float::create_tag(std::vector<float>{})); }},
        {"Incorrect data of float metatag", "zuzivu/vivirovar/meta/meta_adapter_float, 105",
         [&] { _meta_tag_read_float::get(bad_float); }},
        {"Meta tag is not rational", "zuzivu/vivirovar/meta/meta_adapter_rational, 87",
         [&] { _meta_tag_read_rational::get(_meta_tag_write_int::create_tag(1)); }},
        {"Incorrect size of rational metatag", "zuzivu/vivirovar/meta/meta_adapter_rational, 95",
         [&] { _meta_tag_read_rational::get(make_tag(G_MTT_RATIONAL, 0, "1/2\t")); }},
        {"Incorrect data of rational metatag", "zuzivu/vivirovar/meta/meta_adapter_rational, 113",
         [&] { _meta_tag_read_rational::get(bad_rational); }},
        {"Metatag is not of binary type", "zuzivu/vivirovar/meta/meta_adapter_binary, 65",
         [&] { _meta_tag_read_binary::get(_meta_tag_write_string::create_tag(L"x")); }},
        {"Meta tag is not string", "zuzivu/vivirovar/meta/meta_adapter_string, 64",
         [&] { _meta_tag_read_string::wget(_meta_tag_write_binary::create_tag("x")); }},
        {"Meta tag is not history operations", "zuzivu/vivirovar/meta/meta_adapter_history, 64",
         [&] { _meta_tag_read_history::get(unknown); }},
        {"Incorrect size of history operations metatag",
         "zuzivu/vivirovar/meta/meta_adapter_history, 72",
         [&] { _meta_tag_read_history::get(no_history); }},
        // Conversions of the string kind pass their own errors on.
        {"Incorrect Latin1 character", nullptr,
         [&] { _meta_tag_read_string::get(_meta_tag_write_string::create_tag(L"\u0100")); }},
        {"Incomplete UTF-8 character", nullptr,
         [&] { _meta_tag_read_string::wget(make_tag(G_MTT_STRING, 1, "\xc3")); }},
        {"Bad char in base64 alphabet", nullptr,
         [&] { _meta_tag_read_binary::get(make_tag(G_MTT_BINARY, 1, "AA A")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string where;
        EXPECT_EQ(runtime_error_of(c.call, &where), c.message);
        if (c.where) {
            EXPECT_EQ(where, c.where);
        }
    }
    EXPECT_EQ(no_history.size(), 0u);
    EXPECT_EQ(no_history.type(), G_MTT_HISTORY);
}

// size is unsigned, so -1 and -5 wrap to huge counts. mget must treat any count the data cannot
// hold as a data error instead of reserving that many values. Even 3 fails here because the text
// holds only two.
TEST(MetaAdapter, ImplausibleSizesAreRefusedBeforeAllocating) {
    // A size no data text can back, including negative sizes that wrapped
    // around, is a data error, not a huge allocation.
    const unsigned long sizes[] = {1000000000000UL, static_cast<unsigned long>(-1),
                                   static_cast<unsigned long>(-5), 3};
    for (unsigned long size : sizes) {
        SCOPED_TRACE(size);
        EXPECT_EQ(runtime_error_of([&] { _meta_tag_read_int::mget(make_tag(G_MTT_INTEGER, size, "1\t2\t")); }),
                  "Incorrect data of integer metatag");
        EXPECT_EQ(runtime_error_of([&] { _meta_tag_read_float::mget(make_tag(G_MTT_FLOAT, size, "1\t2\t")); }),
                  "Incorrect data of float metatag");
        EXPECT_EQ(runtime_error_of([&] { _meta_tag_read_rational::mget(make_tag(G_MTT_RATIONAL, size, "1/2\t")); }),
                  "Incorrect data of rational metatag");
    }
    // get also refuses an impossible size, even though it reads only one value.
    EXPECT_EQ(runtime_error_of([&] { _meta_tag_read_int::get(make_tag(G_MTT_INTEGER, static_cast<unsigned long>(-1), "1\t")); }),
              "Incorrect data of integer metatag");
    // The shortest texts that hold their values still read.
    EXPECT_EQ(_meta_tag_read_int::mget(make_tag(G_MTT_INTEGER, 2, "1 2")), (std::vector<int>{1, 2}));
}

TEST(MetaAdapter, AdaptersWorkOnTheTagTheyAreBoundTo) {
    _meta_tag tag = _meta_tag_write_string::create_tag(L"old");
    {
        // create binds the writer to tag and immediately resets it to a float tag of size 0 with
        // empty data.
        std::unique_ptr<_meta_tag_write_float> writer(_meta_tag_write_float::create(tag));
        // Creating a writer empties the tag even if nothing is written.
        EXPECT_EQ(tag, make_tag(G_MTT_FLOAT, 0, ""));
        writer->mput({1.f, 2.f});
        // After put, the tag holds only 3, not the earlier pair.
        writer->put(3.f);  // a write replaces, never appends
    }
    EXPECT_EQ(tag, make_tag(G_MTT_FLOAT, 1, "3\t"));

    // The reader is bound to the variable, not to a snapshot. Once the static mput rewrites tag as
    // integers, the type check on the next get throws.
    std::unique_ptr<_meta_tag_read_float> reader(_meta_tag_read_float::create(tag));
    EXPECT_EQ(reader->get(), 3.f);
    _meta_tag_write_int::mput(tag, {4, 5});
    EXPECT_EQ(runtime_error_of([&] { reader->get(); }), "Meta tag is not float");
    std::unique_ptr<_meta_tag_read_int> int_reader(_meta_tag_read_int::create(tag));
    EXPECT_EQ(int_reader->mget(), (std::vector<int>{4, 5}));

    // create refuses at once.
    EXPECT_THROW(std::unique_ptr<_meta_tag_read_rational>(_meta_tag_read_rational::create(tag)),
                 vov::_brxerror_runtime);
    EXPECT_THROW(std::unique_ptr<_meta_tag_read_string>(_meta_tag_read_string::create(tag)),
                 vov::_brxerror_runtime);
    // A failed read leaves the tag as it was.
    EXPECT_EQ(tag, make_tag(G_MTT_INTEGER, 2, "4\t5\t"));

    _meta_tag empty;
    // The temporary writer is destroyed at the end of the statement, but the reset it made on
    // creation remains.
    std::unique_ptr<_meta_tag_write_object>(_meta_tag_write_object::create(empty));
    EXPECT_EQ(empty, make_tag(G_MTT_OBJECT, 0, ""));
}

// A small serialisable object: a tiny grey picture.
class Patch : public _serializable {
public:
    explicit Patch(std::string pixels) : pixels_(std::move(pixels)) {}
    std::string serial_type() const override { return "patch"; }
    std::string serial_data() const override { return pixels_; }
    static Patch* deserialize(const std::string& bytes) { return new Patch(bytes); }
    const std::string& pixels() const { return pixels_; }

private:
    std::string pixels_;
};

TEST(MetaAdapter, Objects) {
    const Patch patch(std::string("\x00\x10\x80\xff\x7f", 5));
    const _meta_tag tag = _meta_tag_write_object::create_tag(patch);
    // The type is the object prefix with serial_type appended.
    EXPECT_EQ(tag.type(), "meta::type::object::patch");
    EXPECT_EQ(tag.size(), 1u);
    EXPECT_EQ(tag.data(), "ABCA/38=");
    std::unique_ptr<Patch> back(_meta_tag_read_object<Patch>::get(tag));
    EXPECT_EQ(back->pixels(), patch.pixels());

    // The object reader needs the type to be exactly the object prefix plus "patch". The bare
    // object type, the binary type and an extra leading prefix all throw std::logic_error, not a
    // runtime error.
    const _meta_tag wrong[] = {make_tag(G_MTT_OBJECT, 1, tag.data()),
                               make_tag(G_MTT_BINARY, 1, tag.data()),
                               make_tag("x::meta::type::object::patch", 1, tag.data())};
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.type());
        try {
            std::unique_ptr<Patch>(_meta_tag_read_object<Patch>::get(w));
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Invalid tag passed to _meta_tag_read_object");
        }
    }
}

TEST(MetaAdapter, HistoryTags) {
    // Data holds a Software, a Version and a "Date and time" line, then one Operation line per
    // operation. size counts only the operations, so it is 2 here, and an apostrophe is written as
    // &apos;.
    std::wstring software = L"S", version = L"2.1", when = L"2010-05-04 12:30:00";
    std::vector<std::wstring> operations = {L"step(0.5)", L"it's"};
    const _history_op record(software, version, when, operations);
    const _meta_tag tag = _meta_tag_write_history::create_tag(record);
    EXPECT_EQ(tag.type(), "meta::type::history");
    EXPECT_EQ(tag.size(), 2u);
    EXPECT_EQ(tag.data(),
              "Software S\nVersion 2.1\nDate and time 2010-05-04 12:30:00\n"
              "Operation step(0.5)\nOperation it&apos;s\n");
    const _history_op back = _meta_tag_read_history::get(tag);
    EXPECT_EQ(back.get_software(), software);
    EXPECT_EQ(back.get_version(), version);
    EXPECT_EQ(back.get_datetime(), when);
    EXPECT_EQ(back.get_operations(), operations);

    // Without a Software line, parsing fails with "Can't find substring".
    EXPECT_EQ(runtime_error_of([] {
                  _meta_tag_read_history::get(make_tag(G_MTT_HISTORY, 1, "Version 1\n"));
              }),
              "Can't find substring");
}

}  // namespace
