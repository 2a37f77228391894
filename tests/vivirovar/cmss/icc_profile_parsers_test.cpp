// The tag parsers, reached through whole synthetic profiles.
#include <gtest/gtest.h>

#include <memory>

#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/cmss/icc_profile.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
namespace fx = icc_fixture;

using icc_fixture::kPlugin;

// Builds a whole profile from a D50 white point plus the one tag under test, then parses it, so
// each parser is reached the way a real file reaches it. pcs sets the header's connection space.
std::unique_ptr<_icc_profile> profile_with(const std::string& tag, const std::string& data,
                                           const char* pcs = "XYZ ") {
    fx::header h;
    h.pcs = pcs;
    return std::make_unique<_icc_profile>(
        fx::make_profile({{"wtpt", fx::d50_wtpt()}, {tag, data}}, h));
}

// Returns the message of the runtime error the parse throws, or "no error"; other exceptions fall
// through.
std::string error_of(const std::string& tag, const std::string& data, const char* pcs = "XYZ ") {
    try {
        profile_with(tag, data, pcs);
    } catch (const vov::_brxerror_runtime& e) {
        return e.what();
    }
    return "no error";
}

// The field order g, a, b, e, c, f, d matches the brace lists in the cases below. The form is (a*x
// + b)^g + e from d upward and c*x + f below d.
struct params {
    float g, a, b, e, c, f, d;
};

void expect_parametric(const _1dcurve& curve, const params& p) {
    EXPECT_EQ(curve.kind, _1dcurve::PARAMETRIC);
    EXPECT_FLOAT_EQ(curve.g, p.g);
    EXPECT_FLOAT_EQ(curve.a, p.a);
    EXPECT_FLOAT_EQ(curve.b, p.b);
    EXPECT_FLOAT_EQ(curve.e, p.e);
    EXPECT_FLOAT_EQ(curve.c, p.c);
    EXPECT_FLOAT_EQ(curve.f, p.f);
    EXPECT_FLOAT_EQ(curve.d, p.d);
}

TEST(IccTagParsers, SampledCurves) {
    // g=1, a=1 and c=1 with the other values 0 make both segments give y = x.
    const params identity{1, 1, 0, 0, 1, 0, 0};
    {
        // A curv with no entries is the identity; with one entry it is a u8f8 gamma, here 0x0233 =
        // 563/256.
        const auto p = profile_with("kTRC", fx::curv_tag({}));
        expect_parametric(p->get_curve("kTRC"), identity);
        EXPECT_EQ(p->get<_type_curve>("kTRC").signature(), "curv");
    }
    {
        const auto p = profile_with("kTRC", fx::curv_tag({0x0233}));
        expect_parametric(p->get_curve("kTRC"), {563.0f / 256.0f, 1, 0, 0, 1, 0, 0});
    }
    struct Case {
        std::vector<unsigned> samples;
        std::vector<float> table;
    };
    // Two or more entries give a table scaled by 65535, kept in file order even when the values do
    // not increase.
    const Case cases[] = {
        {{0, 65535}, {0.0f, 1.0f}},
        {{0, 16384, 65535}, {0.0f, float(16384 / 65535.0), 1.0f}},
        {{65535, 0, 1, 2}, {1.0f, 0.0f, float(1 / 65535.0), float(2 / 65535.0)}},
    };
    for (const auto& c : cases) {
        const auto p = profile_with("rTRC", fx::curv_tag(c.samples));
        const _1dcurve& curve = p->get_curve("rTRC");
        EXPECT_EQ(curve.kind, _1dcurve::TABLE);
        EXPECT_EQ(curve.table, c.table);
    }
}

TEST(IccTagParsers, CurveCountsBeyondTheData) {
    // Byte 8 holds the entry count, after the four-byte type and four reserved bytes. Each of
    // these fails on the missing bytes: a count of 4 over three entries, a count of 0xFFFFFFFF
    // over two, and a one-entry curve cut from 14 bytes to 13. The 10-byte tag lacks the count
    // itself.
    std::string short_by_one = fx::curv_tag({1, 2, 3});
    short_by_one.replace(8, 4, fx::be32(4));
    std::string huge = fx::curv_tag({1, 2});
    huge.replace(8, 4, fx::be32(0xFFFFFFFFu));
    EXPECT_EQ(error_of("gTRC", short_by_one), "Can't decode u8");
    EXPECT_EQ(error_of("gTRC", huge), "Can't decode u8");
    EXPECT_EQ(error_of("gTRC", fx::curv_tag({0x0233}).substr(0, 13)), "Can't decode u8");
    EXPECT_EQ(error_of("gTRC", std::string("curv\0\0\0\0\0\0", 10)), "Can't decode u8");
}

TEST(IccTagParsers, ParametricCurves) {
    if (kPlugin) GTEST_SKIP() << "no parametric curves in the plug-in's tables";
    struct Case {
        unsigned function;
        std::vector<double> values;
        params expected;
    };
    // Each ICC function type fills the seven parameters differently. Types 1 and 2 set d to -b/a =
    // -0.25/0.5 = -0.5, and type 2 copies its fourth value into both e and f. Type 3 takes c and d
    // and leaves e and f at 0. Type 4 reads g, a, b, c, d, e, f in that order. The unknown type 7
    // keeps only its first value, as a plain gamma.
    const Case cases[] = {
        {0, {2.2}, {2.2f, 1, 0, 0, 0, 0, 0}},
        {1, {2.0, 0.5, 0.25}, {2, 0.5f, 0.25f, 0, 0, 0, -0.5f}},
        {2, {2.0, 0.5, 0.25, 0.1}, {2, 0.5f, 0.25f, 0.1f, 0, 0.1f, -0.5f}},
        {3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045},
         {2.4f, 1 / 1.055f, 0.055f / 1.055f, 0, 1 / 12.92f, 0, 0.04045f}},
        {4, {2.0, 0.5, 0.25, 0.125, 0.3, 0.01, 0.02}, {2, 0.5f, 0.25f, 0.01f, 0.125f, 0.02f, 0.3f}},
        {7, {1.8, 9, 9, 9}, {1.8f, 1, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        const auto p = profile_with("rTRC", fx::para_tag(c.function, c.values));
        const _1dcurve& curve = p->get_curve("rTRC");
        // s15Fixed16 keeps about five decimals
        EXPECT_EQ(curve.kind, _1dcurve::PARAMETRIC);
        const float got[] = {curve.g, curve.a, curve.b, curve.e, curve.c, curve.f, curve.d};
        const float want[] = {c.expected.g, c.expected.a, c.expected.b, c.expected.e,
                              c.expected.c, c.expected.f, c.expected.d};
        // 3e-5 allows about two steps of s15Fixed16, whose step is 1/65536.
        for (int k = 0; k < 7; ++k) EXPECT_NEAR(got[k], want[k], 3e-5) << "parameter " << k;
    }
    // Each function type needs its parameters.
    EXPECT_EQ(error_of("rTRC", fx::para_tag(3, {2.4, 1, 0, 1})), "Can't decode u8");
    EXPECT_EQ(error_of("rTRC", fx::para_tag(0, {})), "Can't decode u8");
}

TEST(IccTagParsers, XyzAndFloatArrays) {
    {
        // get<_type_xyz> returns every triple, while get_xyz returns the first one.
        const auto p = profile_with("lumi", fx::xyz_tag({{1, 2, 3}, {4, 5, 6}, {-1, 0.5, 0}}));
        const auto& values = p->get<_type_xyz>("lumi");
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[1].Y, 5.0f);
        EXPECT_EQ(values[2].X, -1.0f);
        EXPECT_EQ(p->get_xyz("lumi").Z, 3.0f);
    }
    // XYZ data must end on a whole triple: five extra bytes, or a 20-byte tag cut to 19, both
    // fail.
    EXPECT_EQ(error_of("lumi", fx::xyz_tag({{1, 2, 3}}) + "abcde"), "Can't decode u8");
    EXPECT_EQ(error_of("lumi", fx::xyz_tag({{1, 2, 3}}).substr(0, 19)), "Can't decode u8");

    if (kPlugin) return;  // "sf32" is not decoded there
    {
        // sf32, by contrast, drops a partial trailing value. Two extra bytes here, or three after
        // no values, leave the result unchanged.
        const auto p = profile_with("chad", fx::sf32_tag({1, -2, 0.5}) + "xy");
        const auto& values = p->get<_type_float>("chad");
        EXPECT_EQ(std::vector<float>(values.begin(), values.end()), (std::vector<float>{1, -2, 0.5}));
        EXPECT_EQ(values.signature(), "sf32");
    }
    EXPECT_TRUE(profile_with("chad", fx::sf32_tag({}) + "abc")->get<_type_float>("chad").empty());
}

// wide selects mft2 (16-bit) over mft1 (8-bit). entries is the curve table length, which mft1
// always fixes at 256.
struct LutShape {
    bool wide;
    unsigned in, out, grid, entries;
};

TEST(IccTagParsers, LegacyLuts) {
    const LutShape shapes[] = {
        {false, 3, 3, 2, 256}, {true, 3, 3, 2, 4}, {true, 1, 3, 5, 2}, {false, 4, 3, 3, 256},
        {true, 3, 1, 17, 2},
    };
    for (const auto& s : shapes) {
        for (const char* pcs : {"XYZ ", "Lab "}) {
            SCOPED_TRACE(std::string(s.wide ? "mft2 " : "mft1 ") + std::to_string(s.in) + "x" +
                         std::to_string(s.out) + " " + pcs);
            const auto p =
                profile_with("A2B0", fx::mft_tag(s.wide, s.in, s.out, s.grid, s.entries), pcs);
            ASSERT_TRUE(p->have<_type_mdlut2>("A2B0"));
            const auto& lut = p->get<_type_mdlut2>("A2B0");
            EXPECT_EQ(lut.signature(), s.wide ? "mft2" : "mft1");
            // A matrix is kept only for an XYZ connection space with three inputs, and its centre
            // entry is 1.
            const bool matrix = std::string(pcs) == "XYZ " && s.in == 3;
            EXPECT_EQ(lut.matrix.size(), matrix ? 9u : 0u);
            if (matrix) {
                EXPECT_EQ(lut.matrix[4], 1.0f);
            }
            // Values are scaled by the element's range, 255 for mft1 and 65535 for mft2; every
            // input curve ends at 1.
            const float max = s.wide ? 65535.0f : 255.0f;
            const unsigned n = s.wide ? s.entries : 256;
            ASSERT_EQ(lut.input_curves.size(), s.in);
            ASSERT_EQ(lut.output_curves.size(), s.out);
            for (const auto& c : lut.input_curves) {
                EXPECT_EQ(c.kind, _1dcurve::TABLE);
                ASSERT_EQ(c.table.size(), n);
                EXPECT_FLOAT_EQ(c.table.back(), 1.0f);
            }
            EXPECT_EQ(lut.output_curves.back().table.size(), n);
            EXPECT_EQ(lut.lut.n_in, s.in);
            EXPECT_EQ(lut.lut.n_out, s.out);
            // Nodes are grid^inputs: mft1 with 4 inputs, 3 outputs and grid 3 gives 81 nodes and
            // 243 values. The values must come out in file order, each sample divided by that
            // range.
            std::uint64_t nodes = 1;
            for (unsigned d = 0; d < s.in; ++d) {
                EXPECT_EQ(lut.lut.grid[d], s.grid);
                nodes *= s.grid;
            }
            ASSERT_EQ(lut.lut.values.size(), nodes * s.out);
            // the table is read in file order with the element's scale
            for (std::size_t k = 0; k < lut.lut.values.size(); ++k)
                ASSERT_FLOAT_EQ(lut.lut.values[k], float(k % (s.wide ? 65536 : 256)) / max) << k;
        }
    }
}

TEST(IccTagParsers, LutDimensionsAreChecked) {
    struct Case {
        const char* name;
        std::string data;
        const char* message;
    };
    // Channel counts must lie between 1 and 15 and grids need at least 2 points, or the dimensions
    // are invalid; cut data fails on the missing bytes. The 8-bit cut keeps the 48-byte header,
    // three 256-byte input tables and the 2^3 * 3 = 24-byte table, but only 100 bytes of the
    // output tables.
    const Case cases[] = {
        {"table cut short", fx::mft_tag(true, 3, 3, 2, 2, 10), "Can't decode u8"},
        {"8-bit output tables cut short", fx::mft_tag(false, 3, 3, 2).substr(0, 48 + 3 * 256 + 24 + 100),
         "Can't decode u8"},
        {"header only", fx::mft_tag(true, 3, 3, 2).substr(0, 50), "Can't decode u8"},
        {"no inputs", fx::mft_tag(true, 0, 3, 2), "Invalid LUT dimensions"},
        {"no outputs", fx::mft_tag(true, 3, 0, 2), "Invalid LUT dimensions"},
        {"16 inputs", fx::mft_tag(true, 16, 3, 2, 2, 0), "Invalid LUT dimensions"},
        {"16 outputs", fx::mft_tag(false, 1, 16, 2), "Invalid LUT dimensions"},
        {"grid of one point", fx::mft_tag(true, 3, 3, 1), "Invalid LUT dimensions"},
        {"grid of no point", fx::mft_tag(false, 3, 3, 0), "Invalid LUT dimensions"},
        // 255^15 values: refused before anything is allocated or overflows
        {"huge table", fx::mft_tag(true, 15, 15, 255, 2, 16), "Can't decode u8"},
        {"huge table entries", fx::mft_tag(true, 3, 3, 2, 65535, 0).substr(0, 200), "Can't decode u8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of("B2A0", c.data), c.message);
    }
}

#ifndef VOV_PLUGIN_BUILD

// Multi-element LUTs are decoded only outside the plug-in build; these helpers assemble their
// curve lists.
std::string curv(const std::vector<unsigned>& samples) { return fx::curv_tag(samples); }
// Each curve is padded to four bytes, so the curves inside an mAB or mBA element follow one
// another on four-byte boundaries.
std::string curves(std::initializer_list<std::string> list) {
    std::string s;
    for (const auto& c : list) s += fx::pad4(c);
    return s;
}

TEST(IccTagParsers, MultiElementLutWithOnlyBCurves) {
    // The designators follow the member order of the fixture's options struct, as C++20 requires;
    // elements left out stay empty.
    const auto p = profile_with("A2B0", fx::lut4_tag("mAB ", 3, 3, {.b_curves = curves({curv({}), curv({}), curv({})})}));
    const auto& lut = p->get<_type_lutAB>("A2B0");
    EXPECT_EQ(lut.signature(), "mAB ");
    EXPECT_EQ(lut.b_curves.size(), 3u);
    EXPECT_TRUE(lut.a_curves.empty());
    EXPECT_TRUE(lut.m_curves.empty());
    EXPECT_TRUE(lut.matrix.empty());
    EXPECT_TRUE(lut.offset.empty());
    // With no table element, the table has zero channels and no values.
    EXPECT_EQ(lut.lut.n_in, 0u);
    EXPECT_EQ(lut.lut.n_out, 0u);
    EXPECT_TRUE(lut.lut.values.empty());
}

TEST(IccTagParsers, MultiElementLutWithEveryElement) {
    // Curves of every size, so that a wrong padding shows.
    const std::string a = curves({curv({}), curv({0x0100}), fx::para_tag(3, {2.4, 1, 0, 0.5, 0.1}),
                                  curv({0, 0x8000, 0xFFFF})});
    // Single entries decode as gammas: 0x0100 is 1, 0x0200 is 2, 0x0300 is 3 and 0x0180 is 1.5. A
    // one-entry curv is 14 bytes and pads to 16, so a wrong step would misplace every curve after
    // it.
    const std::string m = curves({curv({0x0200}), curv({0x0300}), fx::para_tag(0, {1.5})});
    const std::string b = curves({curv({0, 65535}), curv({0x0180}), curv({})});
    std::vector<unsigned> values(3 * 16);
    for (unsigned k = 0; k < values.size(); ++k) values[k] = k * 1000;
    std::string matrix;
    // Twelve s15f16 values, k/4 for k = 1..12. The first nine, 0.25 to 2.25, form the row-major
    // matrix, and the last three, 2.5, 2.75 and 3, form the offset.
    for (int k = 1; k <= 12; ++k) matrix += fx::s15f16(k / 4.0);
    // The table has 2^4 = 16 nodes of three outputs at two bytes each, 48 values in all, so
    // values[47] is 47 * 1000 / 65535.
    const auto p = profile_with(
        "A2B1", fx::lut4_tag("mAB ", 4, 3,
                             {.b_curves = b, .matrix = matrix, .m_curves = m,
                              .clut = fx::clut_element({2, 2, 2, 2}, 2, values), .a_curves = a}));
    const auto& lut = p->get<_type_lutAB>("A2B1");
    ASSERT_EQ(lut.a_curves.size(), 4u);
    EXPECT_EQ(lut.a_curves[0].g, 1.0f);
    EXPECT_EQ(lut.a_curves[1].g, 1.0f);
    // The para curve's fifth value, 0.1, lands in d.
    EXPECT_NEAR(lut.a_curves[2].d, 0.1f, 1e-4);
    EXPECT_EQ(lut.a_curves[3].table.size(), 3u);
    ASSERT_EQ(lut.m_curves.size(), 3u);
    EXPECT_EQ(lut.m_curves[1].g, 3.0f);
    EXPECT_EQ(lut.m_curves[2].g, 1.5f);
    ASSERT_EQ(lut.b_curves.size(), 3u);
    EXPECT_EQ(lut.b_curves[0].kind, _1dcurve::TABLE);
    EXPECT_EQ(lut.b_curves[1].g, 1.5f);
    EXPECT_EQ(lut.lut.n_in, 4u);
    EXPECT_EQ(lut.lut.n_out, 3u);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(lut.lut.grid[d], 2u);
    ASSERT_EQ(lut.lut.values.size(), 48u);
    EXPECT_FLOAT_EQ(lut.lut.values[47], 47000.0f / 65535.0f);
    EXPECT_EQ(lut.matrix, (_genmatrix{0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 2.25f}));
    EXPECT_EQ(lut.offset, (std::vector<float>{2.5f, 2.75f, 3}));
}

TEST(IccTagParsers, MultiElementLutTowardsTheDevice) {
    // "mBA ": 3 PCS inputs, 4 device outputs; A curves on the device side.
    const std::string four = curves({curv({}), curv({}), curv({}), curv({0x0200})});
    const std::string three = curves({curv({}), curv({0x0300}), curv({})});
    // 27 nodes of four outputs at one byte each; 255 scales to exactly 1.
    std::vector<unsigned> values(4 * 27, 255);
    const auto p = profile_with(
        "B2A0", fx::lut4_tag("mBA ", 3, 4,
                             {.b_curves = three, .m_curves = three,
                              .clut = fx::clut_element({3, 3, 3}, 1, values), .a_curves = four}),
        "Lab ");
    const auto& lut = p->get<_type_lutAB>("B2A0");
    // In mBA the A curves sit on the device side, so there are four of them, one per output.
    EXPECT_EQ(lut.a_curves.size(), 4u);
    EXPECT_EQ(lut.a_curves[3].g, 2.0f);
    EXPECT_EQ(lut.b_curves.size(), 3u);
    EXPECT_EQ(lut.m_curves.size(), 3u);
    ASSERT_EQ(lut.lut.values.size(), 108u);
    EXPECT_EQ(lut.lut.values[0], 1.0f);
}

TEST(IccTagParsers, MalformedMultiElementLuts) {
    // A non-curve element gives the curve message, and two curves where three are needed fail on
    // the third signature. A grid of 1 point and channel counts out of range are invalid
    // dimensions.
    const std::string three = curves({curv({}), curv({}), curv({})});
    struct Case {
        const char* name;
        std::string data;
        const char* message;
    };
    // In the 32-byte mAB header, bytes 12 and 16 hold the B-curve and matrix offsets, and a header
    // cut to 30 bytes is short of that size. A table of 22 values against the 2^3 * 3 = 24 needed
    // fails. Bytes after the elements are accepted.
    const Case cases[] = {
        {"curve of another type",
         fx::lut4_tag("mAB ", 3, 3, {.b_curves = curves({curv({}), fx::xyz_tag({{1, 1, 1}}), curv({})})}),
         "Can't decode curve"},
        {"too few curves", fx::lut4_tag("mAB ", 3, 3, {.b_curves = curves({curv({}), curv({})})}),
         "Can't decode signature"},
        {"no inputs", fx::lut4_tag("mAB ", 0, 3, {.b_curves = three}), "Invalid LUT dimensions"},
        {"16 outputs", fx::lut4_tag("mAB ", 3, 16, {.b_curves = three}), "Invalid LUT dimensions"},
        {"grid of one point",
         fx::lut4_tag("mAB ", 3, 3, {.b_curves = three, .clut = fx::clut_element({2, 1, 2}, 2, std::vector<unsigned>(12))}),
         "Invalid LUT dimensions"},
        {"table cut short",
         fx::lut4_tag("mAB ", 3, 3, {.b_curves = three, .clut = fx::clut_element({2, 2, 2}, 2, std::vector<unsigned>(22))}),
         "Can't decode u8"},
        {"huge table",
         fx::lut4_tag("mAB ", 15, 3, {.b_curves = three, .clut = fx::clut_element(std::vector<int>(15, 255), 1, {1, 2})}),
         "Can't decode u8"},
        {"bytes after the elements", fx::lut4_tag("mAB ", 3, 3, {.b_curves = three}) + fx::be32(1),
         "no error"},
        {"element offset beyond the tag",
         fx::lut4_tag("mAB ", 3, 3, {.b_curves = three}).replace(16, 4, fx::be32(0x7FFFFFF0)),
         "Can't decode u8"},
        {"curve offset beyond the tag",
         fx::lut4_tag("mAB ", 3, 3, {.b_curves = three}).replace(12, 4, fx::be32(0xFFFFFFFF)),
         "Can't decode signature"},
        {"header cut short", fx::lut4_tag("mAB ", 3, 3, {.b_curves = three}).substr(0, 30),
         "Can't decode u8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of("A2B0", c.data), c.message);
    }
}

#else

// In the plug-in build, every LUT tag still decodes mft1 but marks mAB and mBA data as the wrong
// type, and chad becomes an unknown tag.
TEST(IccTagParsers, PluginTablesDecodeOnlyLegacyLuts) {
    const std::string three = fx::curv_tag({}) + fx::curv_tag({}) + fx::curv_tag({});
    for (const char* tag : {"A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2", "gamt", "pre0", "pre2"}) {
        SCOPED_TRACE(tag);
        // Tags starting with A get mAB data; all the others get mBA.
        const bool to_pcs = tag[0] == 'A';
        const auto p = profile_with(tag, fx::lut4_tag(to_pcs ? "mAB " : "mBA ", 3, 3, {.b_curves = three}));
        EXPECT_TRUE(dynamic_cast<const _type_incorrect_type*>(p->tags.at(tag).get()));
        EXPECT_TRUE(profile_with(tag, fx::mft_tag(false, 3, 3, 2))->have<_type_mdlut2>(tag));
    }
    EXPECT_TRUE(dynamic_cast<const _type_unknown_tag*>(
        profile_with("chad", fx::sf32_tag({1, 0, 0, 0, 1, 0, 0, 0, 1}))->tags.at("chad").get()));
}

#endif

}  // namespace
