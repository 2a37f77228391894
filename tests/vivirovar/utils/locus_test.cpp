/*
 * Tests the locus utilities: the spectral table G_LOCUS_XYZ, the closed polygon from
 * g_get_locus_ef, and _locus_polar. _locus_polar is a table of boundary radii by hue angle with
 * min, max and average, read through a look-up that wraps the angle and interpolates between
 * samples. The fixture sets the colour model up once and reaches the shared polar table through
 * _locus_polar::get(). The table test also compares against colour-matching data read from an
 * installed colord-data package and fails when it is absent. Coarse tables built with a chosen
 * sample count are checked against the shared one.
 */
#include "vivirovar/utils/locus.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/colord_tables.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::utils::locus;

constexpr float kPi = 3.14159274f;
constexpr float kTwoPi = 6.28318548f;

class Locus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vov::testing::init_color_model(); }
    static const _locus_polar& polar() { return *_locus_polar::get(); }
};

TEST(LocusTable, IsTheStandardObserverAtOneNanometre) {
    // There are 471 rows, one per nanometre from 360 to 830: column 0 holds the wavelength and
    // columns 1 to 3 the three functions.
    ASSERT_EQ(G_LOCUS_XYZ_SIZE, 471u);
    for (std::size_t i = 0; i < G_LOCUS_XYZ_SIZE; ++i)
        ASSERT_EQ(G_LOCUS_XYZ[i][0], 360.f + static_cast<float>(i)) << i;

    const float first[4] = {360.f, 0.0001299f, 0.000003917f, 0.0006061f};
    const float last[4] = {830.f, 0.000001251141f, 0.00000045181f, 0.f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(G_LOCUS_XYZ[0][k], first[k]) << k;
        EXPECT_EQ(G_LOCUS_XYZ[470][k], last[k]) << k;
    }
    // y-bar peaks at 555 nm with exactly 1.
    EXPECT_EQ(G_LOCUS_XYZ[195][2], 1.f);

    // The reference sets hold 95 samples at 5 nm steps, so row 5k of the table is compared with
    // sample k, within a relative tolerance of 1e-6.
    const auto sets = vov_test::read_colord_sets(vov_test::kColordObserver);
    ASSERT_EQ(sets.size(), 3u) << "colord-data is not installed";
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(sets[c].size(), 95u);
        for (std::size_t k = 0; k < 95; ++k) {
            const float expected = static_cast<float>(sets[c][k]);
            EXPECT_NEAR(G_LOCUS_XYZ[5 * k][c + 1], expected, 1e-6f * std::fabs(expected))
                << (360 + 5 * k) << " nm, function " << c;
        }
    }
}

TEST_F(Locus, PolygonIsClosedAroundWhite) {
    const std::vector<vov::color::_ef>* polygon = g_get_locus_ef();
    ASSERT_NE(polygon, nullptr);
    // The polygon's last vertex repeats the first, closing it.
    ASSERT_EQ(polygon->size(), 267u);
    EXPECT_EQ(polygon->front().values[0], polygon->back().values[0]);
    EXPECT_EQ(polygon->front().values[1], polygon->back().values[1]);

    // Every vertex lies within the chroma limit, and the polygon winds once
    // around the white point.
    double turned = 0;
    for (std::size_t k = 0; k < polygon->size(); ++k) {
        const float e = (*polygon)[k].values[0], f = (*polygon)[k].values[1];
        EXPECT_LE(std::hypot(e, f), vov::color::get_max_ef() * 1.000001f) << k;
        if (k > 0) {
            const float pe = (*polygon)[k - 1].values[0], pf = (*polygon)[k - 1].values[1];
            // Each step between vertex angles is brought into (-pi, pi], so crossing the cut at
            // ±pi counts as a small step; a total of ±2 pi means exactly one turn around the
            // origin, in either direction.
            double step = std::atan2(f, e) - std::atan2(pf, pe);
            if (step > kPi) step -= 2 * M_PI;
            if (step < -kPi) step += 2 * M_PI;
            turned += step;
        }
    }
    EXPECT_NEAR(std::fabs(turned), 2 * M_PI, 1e-6);

    // Building again keeps the same tables.
    const _locus_polar* before = _locus_polar::get();
    // Calling init again must not rebuild: the polygon and the polar table keep their addresses.
    init();
    EXPECT_EQ(g_get_locus_ef(), polygon);
    EXPECT_EQ(_locus_polar::get(), before);
}

TEST_F(Locus, RadiiAndStatistics) {
    // 720 samples over 2 pi give 720 / 2 pi per radian, one sample every half degree.
    ASSERT_EQ(polar().radii().size(), 720u);
    EXPECT_FLOAT_EQ(polar().samples_per_radian(), 720.f / kTwoPi);

    const float lo = _locus_polar::min(), hi = _locus_polar::max(), avg = _locus_polar::average();
    EXPECT_LE(lo, avg);
    EXPECT_LE(avg, hi);
    EXPECT_NEAR(lo, 0.648f, 1e-3f);
    EXPECT_NEAR(hi, 0.944f, 1e-3f);
    EXPECT_NEAR(avg, 0.774f, 1e-3f);
    for (const float r : polar().radii()) {
        EXPECT_GE(r, lo);
        EXPECT_LE(r, hi);
    }

    struct Case {
        float angle, radius;
    };
    // Hue 0 gives 0.943, the same radius the gradient and gamut tests expect along e.
    const Case cases[] = {{0.f, 0.943f}, {kPi / 2, 0.663f}, {kPi, 0.779f}, {3 * kPi / 2, 0.788f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(polar()(c.angle), c.radius, 1e-3f);
    }
}

TEST_F(Locus, LookUpWrapsAndInterpolates) {
    const std::vector<float>& radii = polar().radii();
    const float spr = polar().samples_per_radian();
    EXPECT_EQ(polar()(0.f), radii[0]);
    // 2 pi wraps to sample 0 exactly.
    EXPECT_EQ(polar()(kTwoPi), radii[0]);
    EXPECT_NEAR(polar()(-kPi / 2), polar()(3 * kPi / 2), 1e-6f);
    EXPECT_NEAR(polar()(kPi / 3 + 4 * kTwoPi), polar()(kPi / 3), 1e-5f);
    EXPECT_NEAR(polar()(kPi / 3 - 3 * kTwoPi), polar()(kPi / 3), 1e-5f);

    // Within 0.001 below the end of the table: sample 0.
    EXPECT_EQ(polar()(719.9995f / spr), radii[0]);
    // Between the last sample and the end: towards sample 0.
    const float late = polar()(719.5f / spr);
    EXPECT_NEAR(late, 0.5f * (radii[719] + radii[0]), 1e-5f);
    // Half-way between two samples: their mean.
    for (const int i : {0, 17, 180, 359, 600}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(polar()((static_cast<float>(i) + 0.5f) / spr), 0.5f * (radii[i] + radii[i + 1]),
                    1e-5f);
        EXPECT_NEAR(polar()(static_cast<float>(i) / spr), radii[i], 1e-5f);
    }
}

// NaN reaches the look-up from any NaN chromaticity, and huge angles lie far
// outside the table: neither may index outside it.
TEST_F(Locus, LookUpTakesAnyAngle) {
    const std::vector<float>& radii = polar().radii();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and both infinities fall back to sample 0.
    for (const float angle : {nan, -nan, inf, -inf}) EXPECT_EQ(polar()(angle), radii[0]) << angle;

    // The list includes values just below 2 pi and just below 0, where wrapping could round onto
    // the end of the table; every result must stay within min and max.
    for (const float angle : {1e9f, -1e9f, 3e38f, -3e38f, FLT_MAX, -FLT_MAX, 1e-40f, -1e-40f,
                              std::nextafter(kTwoPi, 0.f), -std::nextafter(0.f, 1.f)}) {
        SCOPED_TRACE(angle);
        const float r = polar()(angle);
        EXPECT_GE(r, _locus_polar::min());
        EXPECT_LE(r, _locus_polar::max());
    }
    // A huge angle is wrapped exactly: 1e9 radians are whole turns of the
    // single-precision 2 pi and 4.1657877 radians.
    EXPECT_NEAR(polar()(1e9f), polar()(4.1657877f), 1e-6f);
    EXPECT_NEAR(polar()(-1e9f), polar()(2.1173978f), 1e-6f);
}

TEST_F(Locus, CoarseTables) {
    // Four samples sit at angles 0, pi/2, pi and 3 pi/2, matching every 180th sample of the
    // 720-sample table.
    const _locus_polar four(4);
    ASSERT_EQ(four.radii().size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(four.radii()[i], polar().radii()[180 * i], 1e-5f) << i;

    const _locus_polar one(1);
    // A one-sample table gives that radius at any angle.
    for (const float angle : {0.f, 1.f, 4.f, -2.f}) EXPECT_FLOAT_EQ(one(angle), one.radii()[0]);

    // A table of zero samples is refused with a logic error.
    EXPECT_THROW(_locus_polar(0), vov::_brxerror_logic);
}

}  // namespace
