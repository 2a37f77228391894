/*
 * Tests for the in-memory TIFF tag model: the typed tag classes, the _ifd container, and the size
 * and rational helpers of _tagbase, all built by hand with no stream. Each test checks returned
 * values or the exact error text. expect_error also requires an empty why() and a where() that
 * begins with a fixed location prefix.
 */
#include "vivirovar/iobase/tiff.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"

namespace {

using namespace vov::io::tiff;
using T = _tagbase;

// Fails unless f throws _brxerror_runtime; exceptions of other types are not caught and escape the
// helper.
void expect_error(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_EQ(e.what(), message);
        EXPECT_STREQ(e.why(), "");
        EXPECT_EQ(std::string(e.where()).rfind("zuzivu/vivirovar/iobase/tiff, ", 0), 0u) << e.where();
    }
}

_tag_uint* uint_tag(unsigned id, std::vector<unsigned> values) {
    auto* t = new _tag_uint(id, T::LONG);
    t->get_unsigned() = std::move(values);
    return t;
}

TEST(TiffModel, FindUint) {
    _ifd ifd;
    ifd._add(uint_tag(tags::ImageWidth, {640}));
    ifd._add(uint_tag(tags::BitsPerSample, {8, 8, 8}));
    // An empty list also counts as "multiple values" in find_uint below, so exactly one value is
    // required.
    ifd._add(uint_tag(tags::Compression, {}));
    auto* text = new _tag_string(tags::ImageDescription, T::ASCII);
    text->get_string().push_back("x");
    ifd._add(text);

    EXPECT_EQ(ifd.find_uint(tags::ImageWidth), 640u);
    expect_error([&] { ifd.find_uint(tags::BitsPerSample); }, "Tag has multiple values");
    expect_error([&] { ifd.find_uint(tags::Compression); }, "Tag has multiple values");
    expect_error([&] { ifd.find_uint(tags::ImageDescription); }, "Tag is not of unsigned type");
    expect_error([&] { ifd.find_tag(tags::StripOffsets); }, "Tag 273 is not found");
    expect_error([&] { ifd[tags::StripOffsets]; }, "Tag 273 is not found");

    struct Case {
        unsigned id;
        unsigned expected;
    };
    // With a default of 7, every failing lookup above returns 7 instead of throwing; only
    // ImageWidth yields its own 640.
    for (const Case c : {Case{tags::ImageWidth, 640}, Case{tags::BitsPerSample, 7}, Case{tags::Compression, 7},
                         Case{tags::ImageDescription, 7}, Case{tags::StripOffsets, 7}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ifd.find_uint(c.id, 7), c.expected);
    }
}

TEST(TiffModel, GettersOfOtherClassesRefuse) {
    _tag_uint u(tags::ImageWidth, T::SHORT);
    _tag_string s(tags::ImageDescription, T::ASCII);
    _tag_int i(1, T::SSHORT);
    _tag_double d(2, T::DOUBLE);
    _tag_rational r(3, T::RATIONAL);
    _tag_undefined x(4, T::UNDEFINED);
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* word;
    };
    // The word names the requested kind, so get_double reports "float"; read_ifdlists on a string
    // tag gives this type error, not a read error, even on an empty stream.
    const Case cases[] = {
        {"uint as double", [&] { u.get_double(); }, "float"},
        {"string as ifdlists", [&] { s.get_ifdlists(); }, "ifdlist"},
        {"string reads ifdlists", [&] { std::istringstream in; vov::io::basic_types::_reader_le rd(in); s.read_ifdlists(rd); }, "ifdlist"},
        {"int as unsigned", [&] { i.get_unsigned(); }, "unsigned"},
        {"double as signed", [&] { d.get_signed(); }, "signed"},
        {"rational as string", [&] { r.get_string(); }, "string"},
        {"undefined as rational", [&] { x.get_rational(); }, "rational"},
        {"uint as undefined", [&] { static_cast<const _tagbase&>(u).get_undefined(); }, "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_error(c.call, std::string("Tag is not of ") + c.word + " type");
    }
    // Unlike the string tag, an unsigned tag answers get_ifdlists without throwing.
    EXPECT_NO_THROW(u.get_ifdlists());
}

// Each constructor checks the type code against its class, so _tag_uint refuses a signed SLONG at
// construction.
TEST(TiffModel, ConstructorsRefuseOtherTypes) {
    struct Case {
        std::function<void()> make;
        const char* word;
    };
    const Case cases[] = {
        {[] { _tag_uint(tags::ImageWidth, T::SLONG); }, "unsigned"},
        {[] { _tag_double(tags::XResolution, T::RATIONAL); }, "float"},
        {[] { _tag_int(1, T::LONG); }, "signed"},
        {[] { _tag_rational(1, T::FLOAT); }, "rational"},
        {[] { _tag_string(1, T::BYTE); }, "string"},
        {[] { _tag_undefined(1, T::ASCII); }, "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        expect_error(c.make, std::string("This tag can be ") + c.word + " type only");
    }
}

TEST(TiffModel, AddReplacesOrdinaryTagsAndKeepsPseudoTags) {
    _ifd ifd;
    ifd._add(uint_tag(tags::ImageWidth, {1}));
    // The same id again replaces the first tag, leaving one ImageWidth holding 2.
    ifd._add(uint_tag(tags::ImageWidth, {2}));
    EXPECT_EQ(ifd->size(), 1u);
    EXPECT_EQ(ifd.find_uint(tags::ImageWidth), 2u);

    auto* offsets = uint_tag(tags::StripOffsets, {});
    auto* counts = uint_tag(tags::StripByteCounts, {});
    ifd._add(offsets);
    ifd._add(counts);
    auto* first = new _tag_striped_data(*offsets, *counts);
    auto* second = new _tag_striped_data(*offsets, *counts);
    // Pseudotags are not keyed by id: both are kept in order of addition, and ifd->size() still
    // counts only the three ordinary tags.
    ifd._add(first);
    ifd._add(second);
    ASSERT_EQ(ifd.pseudotags().size(), 2u);
    EXPECT_EQ(ifd.pseudotags()[0], first);
    EXPECT_EQ(ifd.pseudotags()[1], second);
    EXPECT_EQ(ifd->size(), 3u);
}

TEST(TiffModel, SizesAndRationals) {
    _tag_string s(tags::ImageDescription, T::ASCII);
    s.get_string() = {"ab", "c"};
    // Each string counts its NUL: 2 + 1 + 1 + 1 = 5, and a lone empty string still takes 1 byte.
    EXPECT_EQ(s.get_size(), 5u);
    s.get_string() = {""};
    EXPECT_EQ(s.get_size(), 1u);

    // Count times element size: 3 × 8 = 24 for RATIONAL, one byte each for OTHER, and 4 ×
    // 0xFFFFFFFF computed without 32-bit wraparound.
    EXPECT_EQ(T::_datasize(T::RATIONAL, 3), 24u);
    EXPECT_EQ(T::_datasize(T::OTHER, 5), 5u);
    EXPECT_EQ(T::_datasize(T::LONG, 0xFFFFFFFFull), 4ull * 0xFFFFFFFFull);

    // The three-argument form takes sign, numerator and denominator, so -1 × 3/4 = -0.75; the
    // two-argument form is positive.
    EXPECT_EQ(double(T::_rational(-1, 3, 4)), -0.75);
    EXPECT_EQ(double(T::_rational(72, 1)), 72.0);
    // A zero denominator is not rejected: 1/0 converts to infinity and 0/0 to NaN.
    EXPECT_TRUE(std::isinf(double(T::_rational(1, 0))));
    EXPECT_TRUE(std::isnan(double(T::_rational(0, 0))));
    const T::_rational zero;
    EXPECT_EQ(zero.sign, 1);
    EXPECT_EQ(zero.denominator, 1u);
}

}  // namespace
