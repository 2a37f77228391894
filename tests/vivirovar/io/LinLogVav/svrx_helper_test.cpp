/*
 * Tests the svrx helpers: pyramid depth and level sizes, per-level quantisation factors, the
 * float-to-level converters with their rounding and saturation, NaN reporting during residual
 * quantisation, and rebuilding rows from residual levels. Each test calls the helpers directly
 * with small hand-built inputs and compares against literal values, so any change to rounding,
 * clamping or level sizing fails a specific case. Expected errors are compared by their message
 * text, taken through vov_test::what_of.
 */
#include "vivirovar/io/LinLogVav/svrx_helper.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::iVav;

TEST(SvrxPyramid, DepthFollowsTheShorterSide) {
    struct Case {
        int width, height, depth;
    };
    // The cases are paired at each step of the depth: the last size with the old depth and the
    // first with the new one, e.g. 29 x 5000 gives 0 but 30 x 30 gives 1, and 5000 x 81 still
    // gives 1, so only the shorter side counts.
    const Case kCases[] = {
        {1, 1, 0},         {29, 5000, 0},       {30, 30, 1},         {5000, 81, 1},
        {82, 82, 2},       {220, 300, 2},       {221, 221, 3},       {599, 700, 3},
        {600, 600, 4},     {1630, 1630, 4},     {1631, 1700, 5},     {4432, 4432, 5},
        {4433, 4433, 6},   {12047, 12047, 6},   {12048, 12048, 7},   {32749, 32749, 7},
        {32750, 32750, 8}, {89021, 89021, 8},   {89022, 89022, 9},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(get_depth(c.width, c.height), c.depth);
    }
    // A zero side breaks the precondition and raises an assertion instead of returning a depth.
    EXPECT_EQ(vov_test::what_of([] { get_depth(0, 10); }), "Assertion 'width > 0 && height > 0'");
}

TEST(SvrxPyramid, LevelsShrinkByThree) {
    // The vector needs depth + 1 entries; 100 x 1000 has depth 2 because its shorter side, 100,
    // lies between 82 and 220, so there are 3 levels.
    std::vector<_quant_image_t> levels(std::size_t(get_depth(100, 1000)) + 1);
    _svrx_scheme(levels, 100, 1000);
    ASSERT_EQ(levels.size(), 3u);
    // Level 0 is the smallest, and each level is the next one divided by 3 and rounded up: 100 ->
    // 34 -> 12 and 1000 -> 334 -> 112.
    const int expected[3][2] = {{12, 112}, {34, 334}, {100, 1000}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(levels[i].get_width(), expected[i][0]) << i;
        EXPECT_EQ(levels[i].get_height(), expected[i][1]) << i;
    }
}

TEST(SvrxQuantisation, FactorsGrowThreefoldTowardsTheMiniature) {
    struct Case {
        float precision;
        std::size_t depth;
        std::vector<float> q;
    };
    // Each vector runs from the miniature to full size, with depth + 1 entries: the last entry is
    // 100 / precision (precision 2 gives 50), and each earlier entry is three times the next,
    // capped at 10000 (8100 x 3 would be 24300).
    const Case kCases[] = {
        {1.0f, 5, {10000, 8100, 2700, 900, 300, 100}},
        {0.001f, 1, {10000, 10000}},  // clamped to 0.01
        {1000.0f, 2, {9, 3, 1}},      // clamped to 100
        {2.0f, 0, {50}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.precision);
        std::vector<float> q;
        calculate_quant(c.precision, c.depth, q);
        EXPECT_EQ(q, c.q);
    }
}

TEST(SvrxQuantisation, LevelsRoundToTheNearestStep) {
    // s_B = 0.3 * 100 = 30, s_C = 100.
    const svrx_b2llv to_B(brightness_factor(100.0f));
    // With two arguments the level is taken of the difference, (1.0 - 0.5) x 30 = 15; the
    // one-argument form on the next lines quantises the value itself, 0.5 x 30 = 15.
    EXPECT_EQ(to_B(1.0f, 0.5f), 15);
    EXPECT_EQ(to_B(0.0f, 0.5f), -15);  // s_B is 30.000002
    EXPECT_EQ(to_B(0.5f), 15);
    const svrx_ef2llv to_ef(100.0f);
    // (0.126 - 0) x 100 = 12.6, which rounds to the nearest level, 13.
    EXPECT_EQ(to_ef(0.126f, 0.0f), 13);
    // Chroma levels beyond int16 clamp instead of wrapping around.
    const svrx_ef2llv fine(10000.0f);
    EXPECT_EQ(fine(4.0f, 0.0f), 32767);
    EXPECT_EQ(fine(-4.0f, 0.0f), -32768);
    const svrx_llv2ef to_e(100.0f);
    // Dequantising adds the second argument back: 13 / 100 + 0.25 = 0.38.
    EXPECT_FLOAT_EQ(to_e(13, 0.25f), 0.38f);
    // A factor of 0.3 x 100/30 = 1 gives a dequantisation reciprocal of 1, which the constructor
    // refuses; a zero factor fails the check on the next line.
    EXPECT_EQ(vov_test::what_of([] { svrx_llv2b{brightness_factor(100.0f / 30.0f)}; }),
              "Assertion 'm_dequant_reciprocal < 1'");
    EXPECT_EQ(vov_test::what_of([] { svrx_b2llv{0.0f}; }), "Assertion 'quant_val > 0'");
}

// The levels at the edges of the rounding and of both integer ranges, with
// factor 1 (the level is floor(x + 0.5) with the sum in float, saturated; a
// NaN is the lowest).
TEST(SvrxQuantisation, LevelsSaturateAtTheIntegerRanges) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x;
        std::int32_t B;
        std::int16_t ef;
    };
    // 0.49999997 + 0.5 rounds to 1.0f in float, so its level is 1 and not 0; -2.5 gives
    // floor(-2.0) = -2, so halves round upward; 2147483520 is the largest float below 2^31 and
    // stays exact, while 2^31 saturates.
    const Case kCases[] = {
        {0.49999997f, 1, 1},       {0.5f, 1, 1},          {-0.5f, 0, 0},
        {-0.50000006f, -1, -1},    {-2.5f, -2, -2},       {32766.4f, 32766, 32766},
        {32766.5f, 32767, 32767},  {40000.0f, 40000, 32767}, {-32767.6f, -32768, -32768},
        {-32767.5f, -32767, -32767}, {-90000.0f, -90000, -32768},
        {2147483520.0f, 2147483520, 32767}, {2147483648.0f, 2147483647, 32767},
        {-2147483520.0f, -2147483520, -32768}, {-2147483648.0f, -2147483647 - 1, -32768},
        {inf, 2147483647, 32767},  {-inf, -2147483647 - 1, -32768},
        {nan, -2147483647 - 1, -32768},
    };
    const svrx_b2llv to_B(1.0f);
    const svrx_ef2llv to_ef(1.0f);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(to_B(c.x), c.B);
        EXPECT_EQ(to_ef(c.x), c.ef);
        // With a zero prediction, the two-argument form must give the same level as the
        // one-argument form.
        EXPECT_EQ(to_B(c.x, 0.0f), c.B);
    }
}

TEST(SvrxQuantisation, NaNsFailInResidualLevelsOnly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    _vav_image_t source(2, 1), prediction(2, 1);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 2; ++i) source.component(c)[i] = prediction.component(c)[i] = 0.f;
    _quant_image_t out;

    // The miniature: a NaN b counts as 1000, a NaN e as 0.96.
    source.component(0)[1] = nan;
    source.component(1)[1] = nan;
    quant_mini(source, out, 100.0f);
    // 1000 x 0.3 x 100 = 30000 and 0.96 x 100 = 96.
    EXPECT_EQ(out.B()[1], 30000);
    EXPECT_EQ(out.e()[1], 96);

    struct Case {
        int component;
        bool in_prediction;
        const char* what;
    };
    const Case kCases[] = {
        {0, false, "original b value is NaN"},
        {0, true, "predict b value is NaN"},
        {2, false, "original ef value is NaN"},
        {1, true, "predict ef value is NaN"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Both row sets start at zero, and a single NaN goes to pixel 1 of one component, in
        // either the source or the prediction.
        float s[3][2] = {}, p[3][2] = {};
        (c.in_prediction ? p : s)[c.component][1] = nan;
        const float* const source[3] = {s[0], s[1], s[2]};
        const float* const prediction[3] = {p[0], p[1], p[2]};
        std::int32_t B[2];
        std::int16_t e[2], f[2];
        _residual_rows rows(100.0f);
        // quantise does not throw on the NaN; the NaN is only reported when raise_nan is called
        // afterwards. Components 1 and 2 share the "ef" message.
        rows.quantise(source, prediction, B, e, f, 2);
        EXPECT_EQ(vov_test::what_of([&] { rows.raise_nan(); }), c.what);
    }
    _residual_rows rows(100.0f);
    rows.raise_nan();  // none met: no error
}

// A row rebuilt from its residual levels lands within half a step of the
// source, the prediction taken in place.
TEST(SvrxQuantisation, RowsComeBackWithinHalfAStep) {
    const float source[3][5] = {{0.f, 1.25f, -3.5f, 40.f, 7.7f},
                                {0.f, 0.3f, -0.21f, 0.05f, 0.5f},
                                {0.f, -0.44f, 0.1f, 0.33f, -0.5f}};
    float predicted[3][5] = {{0.1f, 1.f, -3.f, 39.f, 8.f},
                             {0.f, 0.25f, -0.2f, 0.f, 0.45f},
                             {0.02f, -0.4f, 0.f, 0.3f, -0.55f}};
    const float* const s[3] = {source[0], source[1], source[2]};
    float* const row[3] = {predicted[0], predicted[1], predicted[2]};
    const float q = 100.0f;
    _residual_rows rows(q);
    std::int32_t B[5];
    std::int16_t e[5], f[5];
    rows.quantise(s, row, B, e, f, 5);
    // reconstruct rebuilds each component in row from its levels and the prediction that row
    // already holds, overwriting the prediction.
    rows.reconstruct(B, row[0], 5);
    rows.reconstruct(e, row[1], 5);
    rows.reconstruct(f, row[2], 5);
    // The step for B is 1/(0.3 x 100) = 1/30; for e and f it is 1/100. The factor 1.0001 allows
    // for float rounding at exactly half a step.
    const float step[3] = {1.0f / brightness_factor(q), 1.0f / q, 1.0f / q};
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < 5; ++x)
            EXPECT_NEAR(predicted[c][x], source[c][x], 0.5f * step[c] * 1.0001f) << c << ", " << x;
}

}  // namespace
