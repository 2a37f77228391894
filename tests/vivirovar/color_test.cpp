/*
 * Checks the colour model: the brightness pair _B2b/_b2B, its array forms against the one-value
 * rule bit for bit, the DEF/Vav/XYZ conversions, and the chroma-hue mapping against the locus
 * boundary. _B2b encodes linearly up to the reference B0 and logarithmically above it, and _b2B
 * decodes with a clamp at the largest float. The brightness tests build the mappings directly.
 * Tests that convert between systems or read the locus run under the ColorModel fixture, which
 * builds the converter graph and locus once before the suite's first test. Results are compared by
 * bit pattern through bits() where exactness matters, and otherwise by relative tolerance through
 * near_rel.
 */
#include "vivirovar/color.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/color_setup.h"
#include "vivirovar/utils/locus.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::color;
namespace locus = vov::utils::locus;

// A NaN fed through the mappings and converters, to check that each one passes it on or clamps it
// as its table expects.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.14159265f;

// Fixture for tests that convert between systems or read the locus. SetUpTestSuite runs
// init_color_model once before the suite's first test, so every test sees the built converter
// graph and locus.
class ColorModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vov::testing::init_color_model(); }
};

// Returns the raw bit pattern of v, so comparisons tell -0 from 0 and one NaN from another, which
// == cannot. memcpy avoids the aliasing rules of a pointer cast.
std::uint32_t bits(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Equal within a relative tolerance; NaN matches NaN.
::testing::AssertionResult near_rel(float actual, float expected, float rel) {
    if (std::isnan(expected)) {
        if (std::isnan(actual)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual << " is not NaN";
    }
    // Exact equality comes first because it catches equal infinities, where actual minus expected
    // is NaN and the tolerance test would fail.
    if (actual == expected) return ::testing::AssertionSuccess();
    // The tolerance scales with the expected value: with rel 1e-6 and expected 2, a difference of
    // up to 2e-6 passes.
    if (std::fabs(actual - expected) <= rel * std::fabs(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

// Pins the layout: a 4-byte ccs id before the values, 16 bytes per record, and ids 0 to 7 in the
// order XYZ, DEF, Vav, Bch, vav, bch, ef, ch. Later loops over ids 0..7 rely on this order.
TEST(ColorValues, RecordLayout) {
    static_assert(std::is_standard_layout_v<_colorbase>);
    static_assert(sizeof(_Vav) == 16 && sizeof(_ef) == 16 && sizeof(_bch) == 16);
    static_assert(offsetof(_colorbase, values) == 4);
    const _colorbase records[] = {_XYZ(), _DEF(), _Vav(), _Bch(), _vav(), _bch(), _ef(), _ch()};
    for (int id = 0; id < 8; ++id) EXPECT_EQ(records[id].ccs, id);
    // ef and ch carry two values and bch carries three. ConvertingToTheOwnSystemKeepsTheValues
    // uses this width to decide whether a third value counts.
    EXPECT_EQ(ccs_width(G_CCS_ef), 2u);
    EXPECT_EQ(ccs_width(G_CCS_ch), 2u);
    EXPECT_EQ(ccs_width(G_CCS_bch), 3u);
    // Compared by bit pattern, so any change to the constant is caught, however small.
    EXPECT_EQ(bits(get_max_ef()), 0x3F75C28Fu);
}

// Expected encodings follow b = B/B0 for B up to B0 and b = 1 + ln(B/B0) above it. For B0 3 and B
// 3e², 1 + 2 gives 3; for B0 0.25 and B 0.125, the linear part gives 0.5. Non-positive brightness,
// -0 included, encodes to 0, and NaN stays NaN.
TEST(BrightnessMapping, EncodesLinearThenLogarithmic) {
    struct Case {
        float B0, B, b;
    };
    const Case cases[] = {
        {1.f, 1.f, 1.f},          {2.f, 2.f, 1.f},         {1.f, 2.718281828f, 2.f},
        {0.25f, 0.125f, 0.5f},    {1.f, 0.f, 0.f},         {1.f, -5.f, 0.f},
        {3.f, 3.f * 7.3890561f, 3.f}, {1.f, kNaN, kNaN},    {1.f, -0.f, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "B0 " << c.B0 << " B " << c.B);
        const _B2b encode(c.B0);
        EXPECT_TRUE(near_rel(encode(c.B), c.b, 1e-6f));
    }
}

// Decoding inverts the encoding: b up to 1 gives b·B0, and b above 1 gives B0·exp(b−1), clamped to
// FLT_MAX. Negative b gives 0 and NaN gives FLT_MAX. For B0 1e-3, b 97 lies past b_max, so the
// clamp applies.
TEST(BrightnessMapping, DecodesUpToTheLargestFloat) {
    struct Case {
        float B0, b, B;
    };
    const Case cases[] = {
        {1.f, 1.f, 1.f},       {0.4f, 1.f, 0.4f},        {2.f, 0.5f, 1.f},
        {1.f, 2.f, 2.7182817f}, {1.f, 0.f, 0.f},          {1.f, -3.f, 0.f},
        {1.f, 1000.f, FLT_MAX}, {1.f, kNaN, FLT_MAX},     {1e-3f, 97.f, FLT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "B0 " << c.B0 << " b " << c.b);
        const _b2B decode(c.B0);
        EXPECT_TRUE(near_rel(decode(c.b), c.B, 1e-6f));
    }

    const _b2B unit(1.f);
    // b_max is where B0·exp(b−1) reaches FLT_MAX; for B0 1 it is 1 + ln(FLT_MAX), about 1 + 88.72.
    EXPECT_EQ(unit.b_max(), 89.7228391f);
    EXPECT_EQ(unit(unit.b_max()), FLT_MAX);
}

// Just below b_max the exponential may round past the largest float; the
// decoded brightness must stay finite.
TEST(BrightnessMapping, StaysFiniteJustBelowTheLimit) {
    for (const float B0 : {0.00146483886f, 1.f, 0.3f, 1234.5f, 1e-20f}) {
        SCOPED_TRACE(B0);
        const _b2B decode(B0);
        // The float just below b_max takes the exponential branch rather than the clamp, so this
        // probes how exp rounds at the top of the range.
        const float below = std::nextafter(decode.b_max(), 0.f);
        const float B = decode(below);
        EXPECT_TRUE(std::isfinite(B));
        // The bound of half of FLT_MAX rules out a result that was flushed to a small value
        // instead of clamped.
        EXPECT_GT(B, 0.5f * FLT_MAX);
    }
}

TEST(BrightnessMapping, ArrayFormsMatchTheScalarRule) {
    const float B0 = 0.7f;
    const float src[] = {-1.f, 0.f, 0.35f, 0.7f, 5.f, 1e30f};
    constexpr int n = 6;
    const _B2b encode(B0);
    const _b2B decode(B0);

    float encoded[n + 1];
    // One slot past the n outputs holds a known value; if it is unchanged afterwards, the array
    // form wrote nothing past n.
    encoded[n] = 42.f;  // guard
    encode(src, encoded, n);
    // The two-pointer form must give exactly the one-value encoding in each slot.
    for (int i = 0; i < n; ++i) EXPECT_EQ(bits(encoded[i]), bits(encode(src[i]))) << i;
    EXPECT_EQ(encoded[n], 42.f);

    float in_place[n];
    std::memcpy(in_place, encoded, sizeof in_place);
    // The one-pointer form decodes in place.
    decode(in_place, n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(bits(in_place[i]), bits(decode(encoded[i]))) << i;
        // Round trip for positive brightness.
        if (src[i] > 0.f) {
            // Only positive inputs round-trip, because -1 and 0 both encode to 0 and so decode to
            // 0.
            EXPECT_TRUE(near_rel(in_place[i], src[i], 1e-5f)) << i;
        }
    }

    float untouched[2] = {9.f, 9.f};
    // A count of zero or below must leave the buffer untouched, for both the one-pointer and the
    // two-pointer forms.
    encode(untouched, 0);
    encode(untouched, -4);
    decode(untouched, untouched, 0);
    EXPECT_EQ(untouched[0], 9.f);
    EXPECT_EQ(untouched[1], 9.f);

    // Where the scalar rule clamps (NaN, infinities, around 1 and b_max, an
    // exponential past the largest float), it gives the bits of the rule
    // written with fmin, and the array form gives its bits.
    const float inf = std::numeric_limits<float>::infinity();
    // The one-value rule restated with fmin. NaN fails all three comparisons and falls through to
    // FLT_MAX, matching the decode table.
    const auto with_fmin = [](const _b2B& r, float b) {
        if (b <= 0.f) return 0.f;
        if (b <= 1.f) return b * r.B0();
        if (b < r.b_max()) return std::fmin(std::exp(b - 1.f) * r.B0(), FLT_MAX);
        return FLT_MAX;
    };
    // For the reference 3e38, b_max lies barely above 1, so most probes fall into the clamp.
    for (const float B0 : {0.7f, 1234.5f, 1e-20f, 3e38f}) {
        SCOPED_TRACE(B0);
        const _b2B rule(B0);
        // The probes straddle each branch point: 1 and the float after it, and b_max and the float
        // before it.
        const float b[] = {kNaN, -inf, inf, -0.f, 1.f, std::nextafter(1.f, 2.f), 30.f,
                           std::nextafter(rule.b_max(), 0.f), rule.b_max(), 1e30f};
        float out[std::size(b)];
        rule(b, out, int(std::size(b)));
        for (std::size_t i = 0; i < std::size(b); ++i) {
            EXPECT_EQ(bits(rule(b[i])), bits(with_fmin(rule, b[i]))) << b[i];
            EXPECT_EQ(bits(out[i]), bits(rule(b[i]))) << b[i];
        }
    }
}

// The array forms work eight values at a time where the processor allows: an
// edge value in any lane, beside ordinary ones, gives the one-value rule's
// bits, for references below, at and above 1.
TEST(BrightnessMapping, ArrayFormsMatchTheScalarRuleInEveryLane) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const float B0 : {0.7f, 1.f, 1234.5f, 1e-20f, 3e38f}) {
        SCOPED_TRACE(B0);
        const _B2b encode(B0);
        const _b2B decode(B0);
        // Edge values include both signs of NaN and of zero, a subnormal, the reference and its
        // float neighbours, FLT_MAX and the decode limit with its lower neighbour.
        const float edges[] = {kNaN, -kNaN, -inf, inf, -0.f, 0.f, 1e-40f, -3.f, 1.f,
                               std::nextafter(1.f, 2.f), std::nextafter(1.f, 0.f), B0,
                               std::nextafter(B0, 0.f), std::nextafter(B0, inf), FLT_MAX,
                               std::nextafter(decode.b_max(), 0.f), decode.b_max(), 88.f,
                               104.f, 1e30f};
        std::vector<float> values;
        // A background of 4000 ordinary values, (i mod 97) + 0.37 scaled by powers of two from
        // 2^-20 to 2^40, so that groups mix the linear and logarithmic branches.
        for (int i = 0; i < 4000; ++i) values.push_back(std::ldexp(float(i % 97) + 0.37f, i % 61 - 20));
        for (std::size_t k = 0; k < std::size(edges); ++k)
            for (std::size_t lane = 0; lane < 8; ++lane) values[k * 41 + lane * 5] = edges[k];
        std::vector<float> encoded(values.size()), decoded(values.size());
        encode(values.data(), encoded.data(), int(values.size()));
        decode(values.data(), decoded.data(), int(values.size()));
        int wrong = 0;
        // Stops after five mismatches so that one broken lane does not flood the output.
        for (std::size_t i = 0; i < values.size() && wrong < 5; ++i) {
            if (bits(encoded[i]) != bits(encode(values[i]))) {
                ADD_FAILURE() << "encoding " << values[i] << " at " << i;
                ++wrong;
            }
            if (bits(decoded[i]) != bits(decode(values[i]))) {
                ADD_FAILURE() << "decoding " << values[i] << " at " << i;
                ++wrong;
            }
        }
    }
}

// Rows of a bright image decode every lane through exp: groups of eight
// all inside (1, b_max), with the largest just below b_max (whose exp may
// round past the largest float) and arguments of 88 and more (which exp
// takes lane by lane) in turn in each lane.
TEST(BrightnessMapping, ArrayFormDecodesGroupsWhollyInTheExponentialRange) {
    for (const float B0 : {0.7f, 1.f, 1234.5f, 1e-20f, 3e38f}) {
        SCOPED_TRACE(B0);
        const _b2B decode(B0);
        // top is the largest input that still takes exp, and low is the smallest input above the
        // linear range.
        const float top = std::nextafter(decode.b_max(), 0.f);
        const float low = std::nextafter(1.f, 2.f);
        // min keeps the 89 and 100 probes below b_max, which for a large B0 such as 3e38 lies near
        // 1.
        const float specials[] = {top, low, std::min(89.f, top), std::min(100.f, top)};
        std::vector<float> values;
        for (const float special : specials)
            for (int lane = 0; lane < 8; ++lane)
                for (int k = 0; k < 8; ++k)
                    values.push_back(k == lane ? special : low + (top - low) * float(k + 1) / 10.f);
        std::vector<float> decoded(values.size());
        decode(values.data(), decoded.data(), int(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(bits(decoded[i]), bits(decode(values[i]))) << values[i] << " at " << i;
    }
}

struct Triple {
    float a, b, c;
};

TEST_F(ColorModel, DefToVav) {
    struct Case {
        Triple def, vav;
    };
    // Vav's first value is the length of DEF, and its other two are E and F divided by that
    // length, pulled in to radius 0.96. (3,4,0) gives 5 and 4/5 = 0.8. (0,3,−4) gives 5 and
    // (0.6,−0.8), radius 1, scaled to 0.96·(0.6,−0.8). A subnormal input gives all zeros, and NaN
    // spreads to all three values.
    const Case cases[] = {
        {{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}},
        {{1e-39f, 0.f, 0.f}, {0.f, 0.f, 0.f}},
        {{0.f, 1.f, 0.f}, {1.f, 0.96f, 0.f}},
        {{-1.f, 0.f, 0.f}, {1.f, 0.f, 0.f}},
        {{3.f, 4.f, 0.f}, {5.f, 0.8f, 0.f}},
        // Beyond the chroma limit: pulled onto the circle of radius 0.96.
        {{0.f, 3.f, -4.f}, {5.f, 0.576f, -0.768f}},
        {{kNaN, 0.f, 0.f}, {kNaN, kNaN, kNaN}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "DEF " << c.def.a << " " << c.def.b << " " << c.def.c);
        const _Vav v(_DEF(c.def.a, c.def.b, c.def.c), -1.f);
        EXPECT_EQ(v.ccs, G_CCS_Vav);
        EXPECT_TRUE(near_rel(v.values[0], c.vav.a, 1e-6f));
        EXPECT_TRUE(near_rel(v.values[1], c.vav.b, 1e-6f));
        EXPECT_TRUE(near_rel(v.values[2], c.vav.c, 1e-6f));
    }
}

TEST_F(ColorModel, VavToDef) {
    struct Case {
        Triple vav, def;
    };
    // The inverse is D = V·sqrt(1 − e² − f²), E = V·e, F = V·f, so (1, 0.96, 0) gives sqrt(1 −
    // 0.9216) = 0.28. Where e² + f² exceeds 1, the pair is scaled to unit length and D becomes 0.
    // For (2, 0.8, 0.8) the pair has length 1.131, so E = F = 2·0.8/1.131 = 1.414.
    const Case cases[] = {
        {{1.f, 0.96f, 0.f}, {0.28f, 0.96f, 0.f}},
        {{2.f, 0.8f, 0.8f}, {0.f, 1.41421356f, 1.41421356f}},
        {{1.f, 0.f, 0.f}, {1.f, 0.f, 0.f}},
        {{0.f, 0.5f, -0.5f}, {0.f, 0.f, 0.f}},
        {{4.f, 0.f, -2.f}, {0.f, 0.f, -4.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Vav " << c.vav.a << " " << c.vav.b << " " << c.vav.c);
        const _DEF d(_Vav(c.vav.a, c.vav.b, c.vav.c), -1.f);
        EXPECT_NEAR(d.values[0], c.def.a, 1e-6f);
        EXPECT_NEAR(d.values[1], c.def.b, 1e-6f);
        EXPECT_NEAR(d.values[2], c.def.c, 1e-6f);
    }
}

TEST_F(ColorModel, DefMatrixPutsD65OnTheBrightnessAxis) {
    // The D65 white point in XYZ; its DEF has brightness 1.41616 and no E or F.
    const _DEF white(_XYZ(0.95047f, 1.f, 1.08883f), -1.f);
    EXPECT_NEAR(white.values[0], 1.41616f, 1e-5f);
    EXPECT_NEAR(white.values[1], 0.f, 1e-5f);
    EXPECT_NEAR(white.values[2], 0.f, 1e-5f);
    const _Vav vav(white, -1.f);
    EXPECT_NEAR(vav.values[1], 0.f, 1e-5f);
    EXPECT_NEAR(vav.values[2], 0.f, 1e-5f);

    // The two matrices are inverses of each other.
    for (const Triple xyz : {Triple{0.2f, 0.3f, 0.4f}, Triple{1.f, 0.f, 0.f}, Triple{0.f, 0.f, 1.f},
                             Triple{-0.5f, 2.f, 0.25f}}) {
        // XYZ to DEF and back must return the input, which holds only if the two matrices invert
        // each other.
        const _XYZ back(_DEF(_XYZ(xyz.a, xyz.b, xyz.c), -1.f), -1.f);
        EXPECT_NEAR(back.values[0], xyz.a, 1e-6f);
        EXPECT_NEAR(back.values[1], xyz.b, 1e-6f);
        EXPECT_NEAR(back.values[2], xyz.c, 1e-6f);
    }
}

// Each input's (E,F)/|DEF| lies inside 0.96. (1,2,2) has length 3 and ratio 2√2/3 ≈ 0.943, just
// under the limit. The tolerance scales with the sum of the magnitudes.
TEST_F(ColorModel, DefSurvivesVavWhenInsideTheChromaLimit) {
    for (const Triple def : {Triple{1.f, 0.2f, -0.3f}, Triple{0.01f, 0.f, 0.005f},
                             Triple{300.f, -100.f, 50.f}, Triple{1.f, 2.f, 2.f}}) {
        SCOPED_TRACE(::testing::Message() << def.a << " " << def.b << " " << def.c);
        const _DEF back(_Vav(_DEF(def.a, def.b, def.c), -1.f), -1.f);
        const float scale = std::fabs(def.a) + std::fabs(def.b) + std::fabs(def.c);
        EXPECT_NEAR(back.values[0], def.a, 2e-6f * scale);
        EXPECT_NEAR(back.values[1], def.b, 2e-6f * scale);
        EXPECT_NEAR(back.values[2], def.c, 2e-6f * scale);
    }
}

TEST_F(ColorModel, BrightnessCanBeAddedAndDropped) {
    struct Case {
        int target;
        float B0;
        float first;
    };
    // An ef pair gains brightness on conversion. Vav gets B0 itself, while vav gets the encoded
    // B0, which is 1 for any B0 because B/B0 = 1. The ef values pass through unchanged in both
    // directions.
    const Case cases[] = {
        {G_CCS_Vav, 0.3f, 0.3f}, {G_CCS_Vav, 7.f, 7.f}, {G_CCS_vav, 0.3f, 1.f}, {G_CCS_vav, 7.f, 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "to " << c.target << " B0 " << c.B0);
        _colorbase out(c.target, 0.f, 0.f, 0.f);
        out.set(_ef(0.25f, -0.125f), c.B0);
        EXPECT_EQ(out.ccs, c.target);
        EXPECT_NEAR(out.values[0], c.first, 1e-6f);
        EXPECT_EQ(out.values[1], 0.25f);
        EXPECT_EQ(out.values[2], -0.125f);

        const _ef back(out, c.B0);
        EXPECT_EQ(back.values[0], 0.25f);
        EXPECT_EQ(back.values[1], -0.125f);
    }
}

TEST_F(ColorModel, ConvertingToTheOwnSystemKeepsTheValues) {
    for (int id = 0; id < 8; ++id) {
        SCOPED_TRACE(id);
        // Two-value systems get 0 in the third slot. out starts as 9s, so any value left unwritten
        // would show.
        const _colorbase in(id, 0.3f, -0.2f, ccs_width(id) == 3 ? 0.1f : 0.f);
        _colorbase out(id, 9.f, 9.f, 9.f);
        _colorconverter::convert(in, out, 0.5f);
        EXPECT_EQ(out.ccs, id);
        EXPECT_EQ(out.values[0], in.values[0]);
        EXPECT_EQ(out.values[1], in.values[1]);
        if (ccs_width(id) == 3) {
            EXPECT_EQ(out.values[2], in.values[2]);
        }
    }
}

TEST_F(ColorModel, SetKeepsTheTargetWhenNoChainExists) {
    _Vav target(1.f, 0.1f, 0.2f);
    // System id 9 lies outside the eight defined ids, so no chain reaches Vav. set must throw the
    // logic error and leave target as it was.
    const _colorbase alien(9, 1.f, 2.f, 3.f);
    EXPECT_THROW(target.set(alien, -1.f), vov::_brxerror_logic);
    EXPECT_EQ(target.ccs, G_CCS_Vav);
    EXPECT_EQ(target.values[0], 1.f);
    EXPECT_EQ(target.values[1], 0.1f);
    EXPECT_EQ(target.values[2], 0.2f);

    // A successful set converts into the value's own system.
    target.set(_DEF(0.f, 1.f, 0.f), -1.f);
    EXPECT_EQ(target.ccs, G_CCS_Vav);
    // DEF (0,1,0) lands on the chroma limit, as in DefToVav.
    EXPECT_FLOAT_EQ(target.values[1], 0.96f);
}

// ---------------------------------------------------------------------------
// Chroma and hue

float boundary(float hue) { return (*locus::_locus_polar::get())(hue); }

TEST_F(ColorModel, WhiteHasNoChroma) {
    const _ch white(_ef(0.f, 0.f), -1.f);
    EXPECT_EQ(white.values[0], 0.f);
    EXPECT_EQ(white.values[1], 0.f);
    for (const float h : {0.f, 1.f, -2.5f, 3.14159f, 100.f}) {
        SCOPED_TRACE(h);
        const _ef ef(_ch(0.f, h), -1.f);
        EXPECT_EQ(ef.values[0], 0.f);
        EXPECT_EQ(ef.values[1], 0.f);
    }
}

TEST_F(ColorModel, ChromaIsLinearNearWhiteAndOneOnTheBoundary) {
    // Average boundary radius of the locus. Near white, chroma is the radius divided by it,
    // whatever the hue.
    const float avg = locus::_locus_polar::average();
    for (float h = -3.1f; h < 3.15f; h += 0.37f) {
        SCOPED_TRACE(h);
        const float R = boundary(h);
        const auto chroma = [h](float r) {
            return _ch(_ef(std::cos(h) * r, std::sin(h) * r), -1.f).values[0];
        };
        EXPECT_NEAR(chroma(0.05f), 0.05f / avg, 1e-6f);
        EXPECT_NEAR(chroma(0.1f), 0.1f / avg, 1e-5f);
        // Chroma reaches 1 at the boundary and stays 1 beyond it.
        EXPECT_NEAR(chroma(R * 0.9999f), 1.f, 1e-3f);
        EXPECT_EQ(chroma(R * 1.001f), 1.f);
        EXPECT_EQ(chroma(1.f), 1.f);
        EXPECT_EQ(chroma(5.f), 1.f);

        // Chroma grows with the radius all the way to the boundary.
        float last = -1.f;
        // 101 radii from 0 to R; chroma must never decrease along them.
        for (int k = 0; k <= 100; ++k) {
            const float c = chroma(R * static_cast<float>(k) / 100.f);
            EXPECT_GE(c, last) << k;
            last = c;
        }
        // Hue is the angle.
        const _ch ch(_ef(std::cos(h) * 0.3f, std::sin(h) * 0.3f), -1.f);
        EXPECT_NEAR(ch.values[1], h, 1e-5f);
    }
}

TEST_F(ColorModel, ChromaRoundTripsInsideTheBoundary) {
    // Round trip at radii from 1% to 99.9% of the boundary, for hues around the full circle.
    for (float h = -kPi; h < kPi; h += 0.05f) {
        const float R = boundary(h);
        for (const float part : {0.01f, 0.1f, 0.12f, 0.3f, 0.5f, 0.8f, 0.95f, 0.999f}) {
            const float r = R * part;
            const _ef in(std::cos(h) * r, std::sin(h) * r);
            const _ef back(_ch(in, -1.f), -1.f);
            EXPECT_NEAR(back.values[0], in.values[0], 5e-5f) << "h " << h << " r " << r;
            EXPECT_NEAR(back.values[1], in.values[1], 5e-5f) << "h " << h << " r " << r;
        }
    }
}

TEST_F(ColorModel, FullChromaLiesOnTheBoundary) {
    for (const float h : {0.f, 0.7f, kPi / 2, 2.f, -1.f, -2.9f}) {
        for (const float c : {1.f, 1.5f, 40.f}) {
            SCOPED_TRACE(::testing::Message() << "h " << h << " c " << c);
            // Chroma of 1 or more maps onto the boundary radius at hue h, so larger values are
            // clamped.
            const _ef ef(_ch(c, h), -1.f);
            EXPECT_NEAR(std::hypot(ef.values[0], ef.values[1]), boundary(h), 1e-6f);
            EXPECT_NEAR(std::atan2(ef.values[1], ef.values[0]), h, 1e-5f);
        }
    }
}

TEST_F(ColorModel, PolarFormsCarryTheBrightness) {
    const float B0 = 0.5f;
    const _Vav vav(3.f, 0.2f, -0.1f);
    // Bch keeps the brightness V as it is, while bch encodes it: 3/0.5 = 6 exceeds 1, giving 1 +
    // ln 6. Both forms share chroma and hue.
    const _Bch bch(vav, B0);
    EXPECT_EQ(bch.values[0], 3.f);
    const _bch logpolar(vav, B0);
    EXPECT_NEAR(logpolar.values[0], std::log(6.f) + 1.f, 1e-6f);
    EXPECT_EQ(logpolar.values[1], bch.values[1]);
    EXPECT_EQ(logpolar.values[2], bch.values[2]);
    const _Vav back(logpolar, B0);
    EXPECT_NEAR(back.values[0], 3.f, 1e-5f);
    EXPECT_NEAR(back.values[1], 0.2f, 5e-5f);
    EXPECT_NEAR(back.values[2], -0.1f, 5e-5f);
}

// A NaN chromaticity reaches the boundary look-up as a NaN hue.
TEST_F(ColorModel, NaNChromaticityStaysInsideTheTables) {
    // A NaN e gives chroma 1 and a NaN hue. Decoding a NaN hue gives NaN, and a hue of 1e30 still
    // gives a finite point.
    const _ch ch(_ef(kNaN, 0.2f), -1.f);
    EXPECT_EQ(ch.values[0], 1.f);
    EXPECT_TRUE(std::isnan(ch.values[1]));
    const _ef ef(_ch(0.5f, kNaN), -1.f);
    EXPECT_TRUE(std::isnan(ef.values[0]));
    const _ef huge(_ch(0.5f, 1e30f), -1.f);
    EXPECT_TRUE(std::isfinite(huge.values[0]));
}

}  // namespace
