// The elements each profile model yields between the device and the PCS.
#include "vivirovar/cmss/icc_convertors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "vivirovar/cmss/chain_helpers.h"
#include "vivirovar/cmss/curve_builders.h"
#include "vivirovar/cmss/line_helpers.h"

namespace {

using namespace vov::cmss;
using vov::cmss::testing::describe;
using vov::cmss::testing::own;
using vov::cmss::testing::run_one;

// A default _1dcurve, which the IdentityCurves test treats as the identity kind.
_1dcurve identity() { return {}; }

_1dcurve gamma(float g) { return vov::cmss::testing::parametric(g); }

_1dcurve table(std::vector<float> values) { return vov::cmss::testing::tabulated(std::move(values)); }

// Same curve for all three channels.
std::vector<_1dcurve> three(const _1dcurve& c) { return {c, c, c}; }

// A grid of two nodes per input whose outputs count up.
_lutdata grid2(unsigned in, unsigned out) {
    _lutdata lut;
    lut.n_in = in;
    lut.n_out = out;
    std::size_t n = out;
    // Each input doubles the node count: 3 in and 3 out need 3 * 8 = 24 values, which cycle 0,
    // 1/7, ..., 6/7.
    for (unsigned d = 0; d < in; ++d) {
        lut.grid[d] = 2;
        n *= 2;
    }
    for (std::size_t k = 0; k < n; ++k) lut.values.push_back(float(k % 7) / 7.0f);
    return lut;
}

// The type string picks mft1 or mft2; every input channel gets input_curve, outputs get identity
// curves, and with_matrix adds an identity 3x3 matrix.
_type_mdlut2 mft(const char* type, unsigned in, unsigned out, const _1dcurve& input_curve,
                 bool with_matrix) {
    _type_mdlut2 r;
    r.type = type;
    if (with_matrix) r.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    r.input_curves.assign(in, input_curve);
    r.lut = grid2(in, out);
    r.output_curves.assign(out, identity());
    return r;
}

// An empty curve set leaves that element out of the tag; table and matrix switch the colour table
// and the matrix on.
struct ab_parts {
    std::vector<_1dcurve> a{}, m{}, b{};
    bool table = false;
    bool matrix = false;
};

_type_lutAB lut_ab(const char* type, unsigned in, unsigned out, const ab_parts& p) {
    _type_lutAB r;
    r.type = type;
    r.a_curves = p.a;
    r.m_curves = p.m;
    r.b_curves = p.b;
    if (p.table) r.lut = grid2(in, out);
    if (p.matrix) {
        // A halving matrix with an offset of 0.25 on the first channel, which the expected lists
        // show as Matrix3 followed by Shift3(0.250000,0.000000,0.000000).
        r.matrix = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f};
        r.offset = {0.25f, 0, 0};
    }
    return r;
}

// Colorant columns for the matrix/TRC cases; their sum is the device white checked in
// MatrixTrcRunsBothWays.
const _xyz kRed{0.4361f, 0.2225f, 0.0139f};
const _xyz kGreen{0.3851f, 0.7169f, 0.0971f};
const _xyz kBlue{0.1431f, 0.0606f, 0.7141f};
const _xyz kD50{0.9642f, 1.0f, 0.8249f};

// Scale3 descriptions as describe prints them; kToXyz and kFromXyz multiply to about 1 (1.999969 *
// 0.500008), as do kTo16 and kFrom16.
constexpr const char* kToXyz = "Scale3(1.999969,1.999969,1.999969)";
constexpr const char* kFromXyz = "Scale3(0.500008,0.500008,0.500008)";
constexpr const char* kTo16 = "Scale3(0.996109,0.996109,0.996109)";
constexpr const char* kFrom16 = "Scale3(1.003906,1.003906,1.003906)";

std::string S(std::initializer_list<std::string> parts) {
    std::string s;
    // Joins with single spaces and no leading one: S({"a", "b"}) gives "a b", an empty list an
    // empty string.
    for (const auto& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
}

// Each case builds one element list and compares its description; own takes the raw pointers so
// they are freed, and an empty expected string means the builder returned no elements. The first
// convertor argument is 1 in the XYZ cases and 2 in the Lab cases.
TEST(IccConvertors, ElementListsPerModel) {
    using F = std::function<_transop_vect()>;
    // lut16_in and lut8_in differ only in their type string, which decides whether kTo16 appears:
    // lut8 adds it for XYZ and Lab, lut16 for neither, while XYZ adds kToXyz either way.
    const _type_mdlut2 lut16_in = mft("mft2", 3, 3, identity(), true);
    const _type_mdlut2 lut8_in = mft("mft1", 3, 3, identity(), true);
    // With identity input curves the output table's delinearisation has no MDCurves before the
    // MDLUT, whereas lut16_shaped with gamma 2.2 input curves keeps them.
    const _type_mdlut2 lut8_out = mft("mft1", 3, 3, table({0, 1}), true);
    const _type_mdlut2 lut16_shaped = mft("mft2", 3, 4, gamma(2.2f), false);
    const _type_mdlut2 cmyk_in = mft("mft2", 4, 3, gamma(1.8f), false);
    const _type_lutAB b_only = lut_ab("mAB ", 3, 3, {.b = three(identity())});
    const _type_lutAB every = lut_ab("mAB ", 3, 3, {.a = three(gamma(2)), .m = three(gamma(1)), .b = three(gamma(1)), .table = true, .matrix = true});
    // Without a table an mBA splits into conversion (kFromXyz, Matrix3, Shift3) and
    // delinearisation (the non-identity curves); with_table keeps only kFromXyz in the conversion
    // and moves the matrix and every curve set into delinearisation.
    const _type_lutAB matrix_shaper = lut_ab("mBA ", 3, 3, {.a = three(identity()), .m = three(gamma(0.5f)), .b = three(identity()), .matrix = true});
    const _type_lutAB with_table = lut_ab("mBA ", 3, 3, {.a = three(gamma(0.5f)), .m = three(gamma(0.5f)), .b = three(identity()), .table = true, .matrix = true});
    const _type_lutAB shaped_b = lut_ab("mBA ", 3, 3, {.m = three(gamma(0.5f)), .b = three(gamma(2)), .matrix = true});
    const _mdcurve srgb_like = three(gamma(2.2f));

    struct Case {
        const char* name;
        F build;
        std::string expected;
    };
    const Case cases[] = {
        {"lut16 in, XYZ", [&] { return _LUT_convertor_dev2def(1, lut16_in).build_conversion(); },
         S({"Matrix3 MDCurves MDLUT MDCurves", kToXyz})},
        {"lut8 in, XYZ", [&] { return _LUT_convertor_dev2def(1, lut8_in).build_conversion(); },
         S({"Matrix3 MDCurves MDLUT MDCurves", kTo16, kToXyz})},
        {"lut8 in, Lab", [&] { return _LUT_convertor_dev2def(2, lut8_in).build_conversion(); },
         S({"Matrix3 MDCurves MDLUT MDCurves", kTo16})},
        {"CMYK lut16 in, Lab", [&] { return _LUT_convertor_dev2def(2, cmyk_in).build_conversion(); },
         "Matrix3 MDCurves MDLUT MDCurves"},
        {"table in, no linearisation",
         [&] { return _LUT_convertor_dev2def(1, lut16_in).build_linearization(); }, ""},
        {"lut8 out, XYZ, identity curves",
         [&] { return _LUT_convertor_def2dev(1, lut8_out).build_conversion(); },
         S({kFromXyz, "Matrix3"})},
        {"lut8 out, delinearisation",
         [&] { return _LUT_convertor_def2dev(1, lut8_out).build_delinearization(); },
         S({kFrom16, "MDLUT"})},
        {"lut16 out, shaped input curves",
         [&] { return _LUT_convertor_def2dev(2, lut16_shaped).build_delinearization(); },
         "MDCurves MDLUT"},
        {"lut16 out, Lab conversion",
         [&] { return _LUT_convertor_def2dev(2, lut16_shaped).build_conversion(); }, "Matrix3"},
        {"mAB with only B curves, XYZ",
         [&] { return _LUT_convertor_dev2def(1, b_only).build_conversion(); },
         S({"MDCurves", kToXyz})},
        {"mAB with only B curves, Lab",
         [&] { return _LUT_convertor_dev2def(2, b_only).build_conversion(); }, "MDCurves"},
        {"mAB with every element",
         [&] { return _LUT_convertor_dev2def(2, every).build_conversion(); },
         "MDCurves MDLUT MDCurves Matrix3 Shift3(0.250000,0.000000,0.000000) MDCurves"},
        {"mBA matrix/shaper, conversion",
         [&] { return _LUT_convertor_def2dev(1, matrix_shaper).build_conversion(); },
         S({kFromXyz, "Matrix3 Shift3(0.250000,0.000000,0.000000)"})},
        {"mBA matrix/shaper, delinearisation",
         [&] { return _LUT_convertor_def2dev(1, matrix_shaper).build_delinearization(); },
         "MDCurves"},
        {"mBA with a table, conversion",
         [&] { return _LUT_convertor_def2dev(1, with_table).build_conversion(); }, kFromXyz},
        {"mBA with a table, delinearisation",
         [&] { return _LUT_convertor_def2dev(1, with_table).build_delinearization(); },
         "Matrix3 Shift3(0.250000,0.000000,0.000000) MDCurves MDLUT MDCurves"},
        {"mBA with shaped B curves",
         [&] { return _LUT_convertor_def2dev(2, shaped_b).build_delinearization(); },
         "MDCurves Matrix3 Shift3(0.250000,0.000000,0.000000) MDCurves"},
        {"TRC in, linearisation",
         [&] { return _TRC_convertor_dev2def(srgb_like, kRed, kGreen, kBlue).build_linearization(); },
         "MDCurves"},
        {"TRC in, identity curves",
         [&] { return _TRC_convertor_dev2def(three(table({0, 1})), kRed, kGreen, kBlue).build_linearization(); },
         ""},
        {"TRC in, conversion",
         [&] { return _TRC_convertor_dev2def(srgb_like, kRed, kGreen, kBlue).build_conversion(); },
         "Matrix3"},
        {"TRC out, identity curves",
         [&] { return _TRC_convertor_def2dev(three(identity()), kRed, kGreen, kBlue).build_delinearization(); },
         ""},
        {"TRC out, conversion",
         [&] { return _TRC_convertor_def2dev(srgb_like, kRed, kGreen, kBlue).build_conversion(); },
         "Matrix3"},
        {"grey in, XYZ", [&] { return _mono_TRC_convertor_dev2def(gamma(2.2f), kD50, 1).build_conversion(); },
         "Gray2XYZ"},
        {"grey in, Lab", [&] { return _mono_TRC_convertor_dev2def(gamma(2.2f), kD50, 2).build_conversion(); },
         "Gray2Lab"},
        {"grey out, XYZ", [&] { return _mono_TRC_convertor_def2dev(gamma(2.2f), kD50, 1).build_conversion(); },
         "XYZ2Gray"},
        {"grey out, Lab", [&] { return _mono_TRC_convertor_def2dev(gamma(2.2f), kD50, 2).build_conversion(); },
         "Lab2Gray"},
        {"grey curve", [&] { return _mono_TRC_convertor_def2dev(gamma(2.2f), kD50, 2).build_delinearization(); },
         "MDCurves"},
        {"linear grey curve", [&] { return _mono_TRC_convertor_dev2def(gamma(1), kD50, 2).build_linearization(); },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(own(c.build())), c.expected);
    }
}

// Only two convertors here support RGB rendering: the mBA matrix/shaper with identity B curves and
// no table, and the TRC output. A table, one shaped B channel, missing B curves, an mft tag or a
// grey profile each turns it off.
TEST(IccConvertors, RgbRenderingOnlyOnLinearRgb) {
    const _type_lutAB matrix_shaper = lut_ab("mBA ", 3, 3, {.m = three(gamma(0.5f)), .b = three(identity()), .matrix = true});
    const _type_lutAB with_table = lut_ab("mBA ", 3, 3, {.b = three(identity()), .table = true});
    const _type_lutAB shaped_b = lut_ab("mBA ", 3, 3, {.b = {identity(), gamma(2), identity()}, .matrix = true});
    const _type_lutAB no_b = lut_ab("mBA ", 3, 3, {.m = three(gamma(0.5f)), .matrix = true});
    EXPECT_TRUE(_LUT_convertor_def2dev(1, matrix_shaper).support_rgb_rendering());
    EXPECT_FALSE(_LUT_convertor_def2dev(1, with_table).support_rgb_rendering());
    EXPECT_FALSE(_LUT_convertor_def2dev(1, shaped_b).support_rgb_rendering());
    EXPECT_FALSE(_LUT_convertor_def2dev(1, no_b).support_rgb_rendering());
    EXPECT_FALSE(_LUT_convertor_def2dev(1, mft("mft2", 3, 3, identity(), true)).support_rgb_rendering());
    EXPECT_TRUE(_TRC_convertor_def2dev(three(identity()), kRed, kGreen, kBlue).support_rgb_rendering());
    EXPECT_FALSE(_mono_TRC_convertor_def2dev(identity(), kD50, 1).support_rgb_rendering());
}

// The cases fix the identity rule: an unknown kind counts, the two-entry table {0, 1} counts but a
// three-entry ramp or a top below 1 does not, a gamma of 1 + 5e-8 still counts, and a linear
// segment keeps identity only while its offset f stays 0.
TEST(IccConvertors, IdentityCurves) {
    _1dcurve linear_below = gamma(1);
    linear_below.d = 0.1f;  // a linear segment that is y = x too
    _1dcurve offset_below = linear_below;
    offset_below.f = 0.01f;
    _1dcurve nearly = gamma(1.0f + 5e-8f);
    _1dcurve odd_kind;
    odd_kind.kind = 7;
    struct Case {
        const char* name;
        _1dcurve curve;
        bool identity;
    };
    const Case cases[] = {
        {"identity kind", identity(), true},
        {"unknown kind", odd_kind, true},
        {"table 0, 1", table({0, 1}), true},
        {"table 0, 0.5, 1", table({0, 0.5f, 1}), false},
        {"table 0, 0.9", table({0, 0.9f}), false},
        {"gamma 1", gamma(1), true},
        {"gamma within 2^-23", nearly, true},
        {"gamma 2.2", gamma(2.2f), false},
        {"y = x on both segments", linear_below, true},
        {"offset linear segment", offset_below, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_identity_curve(c.curve), c.identity);
    }
    // An empty curve set counts as identity, but one non-identity channel among three is enough to
    // fail.
    EXPECT_TRUE(is_identity_curves({}));
    EXPECT_FALSE(is_identity_curves({identity(), gamma(2), identity()}));
}

// Gamma 2.2 curves map 0 to 0 and 1 to 1, so pure device red must reach the red column and white
// the sum of the three columns.
TEST(IccConvertors, MatrixTrcRunsBothWays) {
    const _mdcurve trc = three(gamma(2.2f));
    _TRC_convertor_dev2def in(trc, kRed, kGreen, kBlue);
    _TRC_convertor_def2dev out(trc, kRed, kGreen, kBlue);
    auto chain = own(in.build_linearization());
    // The conversion elements follow the linearisation in one chain, which holds each added
    // pointer.
    for (auto* op : in.build_conversion()) chain.emplace_back(op);

    // Pure device primaries land on their colorant columns.
    const auto red = run_one(chain, {1, 0, 0});
    vov::cmss::testing::expect_channels_near(red, {kRed.X, kRed.Y, kRed.Z}, 1e-5f);
    const auto white = run_one(chain, {1, 1, 1});
    vov::cmss::testing::expect_channels_near(
        white, {kRed.X + kGreen.X + kBlue.X, kRed.Y + kGreen.Y + kBlue.Y, kRed.Z + kGreen.Z + kBlue.Z},
        1e-5f);

    // Appending the output side's conversion and delinearisation turns the chain into a
    // device-to-device round trip, expected back within 2e-3.
    for (auto* op : out.build_conversion()) chain.emplace_back(op);
    for (auto* op : out.build_delinearization()) chain.emplace_back(op);
    for (const std::vector<float>& rgb : {std::vector<float>{0.2f, 0.5f, 0.8f}, {1, 0.25f, 0}}) {
        SCOPED_TRACE(rgb[0]);
        vov::cmss::testing::expect_channels_near(run_one(chain, rgb), rgb, 2e-3f);
    }
}

TEST(IccConvertors, GreyRunsThroughThePcsWhite) {
    _mono_TRC_convertor_dev2def in(gamma(2.0f), kD50, 1);
    auto chain = own(in.build_linearization());
    // Gamma 2 turns grey 0.5 into 0.25, and the XYZ conversion scales that by the white, giving
    // 0.25 * 0.9642 for X.
    for (auto* op : in.build_conversion()) chain.emplace_back(op);
    vov::cmss::testing::expect_channels_near(run_one(chain, {0.5f}),
                                             {0.25f * kD50.X, 0.25f * kD50.Y, 0.25f * kD50.Z}, 1e-4f);
    _mono_TRC_convertor_def2dev out(gamma(2.0f), kD50, 1);
    for (auto* op : out.build_conversion()) chain.emplace_back(op);
    for (auto* op : out.build_delinearization()) chain.emplace_back(op);
    // After the output steps the single grey channel must come back to 0.5 within 1e-3.
    EXPECT_NEAR(run_one(chain, {0.5f}, 1)[0], 0.5f, 1e-3f);
}

}  // namespace
