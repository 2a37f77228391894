// Illuminant chromaticities: the D series and the blackbody, against the
// CIE's published values and against colord-data's spectral tables.

#include "helpers/image/illuminant.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "support/colord_tables.h"
#include "support/error_text.h"
#include "vivirovar/init.h"
#include "vivirovar/utils/locus.h"

namespace {

using vov::utils::locus::G_LOCUS_XYZ;

// The exact what() text CIEDIlluminant must throw for a temperature outside its range; the tests
// compare whole strings, so any rewording of the message fails them.
constexpr const char* kDaylightRange =
    "Color temperature of CIE D-Illuminant should be in range from 4,000K to 25,000K";
// what() text for a zero, negative or NaN temperature, shared by both BlackbodyIlluminant
// overloads tested below.
constexpr const char* kPositive = "Color temperature should be positive";

struct Chromaticity {
    double x;
    double y;
};

// x, y of a spectrum given at 5 nm from 360 nm, weighted by colord's
// observer at 5 nm.
Chromaticity integrate_5nm(const std::vector<double>& spd) {
    // The observer table is read afresh on each call. Each of its three rows needs at least
    // spd.size() samples, and spd must start at 360 nm to line up with them.
    const auto cmf = vov_test::read_colord_sets(vov_test::kColordObserver);
    double X = 0, Y = 0, Z = 0;
    for (std::size_t k = 0; k < spd.size(); ++k) {
        X += spd[k] * cmf[0][k];
        Y += spd[k] * cmf[1][k];
        Z += spd[k] * cmf[2][k];
    }
    // Dividing by X+Y+Z makes the result independent of the spectrum's scale, so neither Planck's
    // first constant nor a normalisation wavelength changes it; an all-zero spectrum gives NaN.
    return {X / (X + Y + Z), Y / (X + Y + Z)};
}

class Illuminant : public testing::Test {
protected:
    static void SetUpTestSuite() { vov::init(); }

    static void SetUpColord() {
        ASSERT_EQ(vov_test::read_colord_sets(vov_test::kColordObserver).size(), 3u)
            << "colord-data is not installed";
    }
};

TEST_F(Illuminant, DaylightFollowsTheCieLocusOverItsRange) {
    struct Case {
        float T;
        float x, y, tolerance;
    };
    const Case kCases[] = {
        {5000.f, 0.3457f, 0.3586f, 2e-4f},
        {6504.f, 0.3127f, 0.3290f, 1e-4f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.T);
        float x = 0, y = 0;
        vov::CIEDIlluminant(x, y, c.T);
        EXPECT_NEAR(x, c.x, c.tolerance);
        EXPECT_NEAR(y, c.y, c.tolerance);
    }
    // Both range ends are inclusive: what_of must report nothing thrown at exactly 4000 K and
    // 25000 K.
    for (float T : {4000.f, 25000.f}) {
        float x = 0, y = 0;
        EXPECT_EQ(vov_test::what_of([&] { vov::CIEDIlluminant(x, y, T); }), "no error") << T;
    }
    // Values just outside either end, and NaN, must all throw the range message; NaN fails every
    // ordered comparison, so it is listed on its own.
    for (float T : {3999.9f, 25000.1f, NAN}) {
        float x = 0, y = 0;
        EXPECT_EQ(vov_test::what_of([&] { vov::CIEDIlluminant(x, y, T); }), kDaylightRange) << T;
    }
}

TEST_F(Illuminant, BlackbodyMatchesPublishedChromaticities) {
    struct Case {
        float T;
        float x, y;
    };
    const Case kCases[] = {
        {1000.f, 0.6528f, 0.3445f},
        {2856.f, 0.4475f, 0.4074f},  // CIE illuminant A
        {5200.f, 0.3397f, 0.3472f},
        {10000.f, 0.2806f, 0.2883f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.T);
        float x = 0, y = 0;
        vov::BlackbodyIlluminant(x, y, c.T);
        EXPECT_NEAR(x, c.x, 2e-4f);
        EXPECT_NEAR(y, c.y, 2e-4f);
    }
    // The (T) overload and the (T, tint) overload must reject zero, negative and NaN temperatures
    // with the same text.
    for (float T : {0.f, -1.f, NAN}) {
        EXPECT_EQ(vov_test::what_of([&] { vov::BlackbodyIlluminant(T); }), kPositive) << T;
        EXPECT_EQ(vov_test::what_of([&] { vov::BlackbodyIlluminant(T, 0.f); }), kPositive) << T;
    }
}

TEST_F(Illuminant, TintMovesAcrossTheLocusSymmetrically) {
    for (float T : {2000.f, 5200.f, 9000.f}) {
        SCOPED_TRACE(T);
        // The untinted point, built from the one-argument overload with 1.f, is the reference
        // every move below is measured from.
        const vov::color::_ef plain(vov::BlackbodyIlluminant(T), 1.f);
        const vov::color::_ef untinted = vov::BlackbodyIlluminant(T, 0.f);
        // Tint 0 must come back in G_CCS_ef and lie within 1e-5 of the plain point.
        EXPECT_EQ(untinted.ccs, vov::color::G_CCS_ef);
        EXPECT_NEAR(untinted.values[0], plain.values[0], 1e-5f);
        EXPECT_NEAR(untinted.values[1], plain.values[1], 1e-5f);

        const vov::color::_ef plus = vov::BlackbodyIlluminant(T, 0.3f);
        const vov::color::_ef minus = vov::BlackbodyIlluminant(T, -0.3f);
        const float dpe = plus.values[0] - plain.values[0], dpf = plus.values[1] - plain.values[1];
        const float dme = minus.values[0] - plain.values[0], dmf = minus.values[1] - plain.values[1];
        // A tint of plus or minus 0.3 must move the point 0.03 away, i.e. 0.1 per unit of tint, in
        // the plane of values[0] and values[1].
        EXPECT_NEAR(std::hypot(dpe, dpf), 0.03f, 1e-4f);
        EXPECT_NEAR(std::hypot(dme, dmf), 0.03f, 1e-4f);
        // Opposite sides: the two moves point against each other.
        EXPECT_NEAR(dpe, -dme, 1e-4f);
        EXPECT_NEAR(dpf, -dmf, 1e-4f);
        // Across the locus: perpendicular to the direction of rising temperature.
        const vov::color::_ef hotter(vov::BlackbodyIlluminant(1.05f * T), 1.f);
        const float te = hotter.values[0] - plain.values[0], tf = hotter.values[1] - plain.values[1];
        // This is the cosine of the angle between the tint move and the temperature move; within
        // 0.05 of zero means an angle between about 87 and 93 degrees.
        EXPECT_NEAR((dpe * te + dpf * tf) / (std::hypot(dpe, dpf) * std::hypot(te, tf)), 0.f, 0.05f);
    }
    // Far beyond the human gamut the point lands on its boundary.
    for (float tint : {-40.f, 40.f}) {
        const vov::color::_ef far = vov::BlackbodyIlluminant(5200.f, tint);
        const vov::color::_ch ch(far, -1.f);
        EXPECT_NEAR(ch.values[0], 1.f, 1e-4f) << tint;
    }
}

TEST_F(Illuminant, AgreesWithColordsSpectralTables) {
    SetUpColord();
    // The ASSERT inside SetUpColord returns only from that helper, so this check is what stops the
    // test when the tables are missing.
    if (HasFatalFailure()) return;
    // Every fifth 1 nm sample of the observer and the daylight basis is
    // colord's 5 nm value.
    const auto cmf = vov_test::read_colord_sets(vov_test::kColordObserver);
    // Column c+1 of G_LOCUS_XYZ holds observer function c at 1 nm steps from 360 nm, so row 5k
    // matches colord's k-th 5 nm sample.
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t k = 0; k < cmf[c].size(); ++k)
            ASSERT_FLOAT_EQ(G_LOCUS_XYZ[5 * k][c + 1], static_cast<float>(cmf[c][k]))
                << 360 + 5 * k << " nm, function " << c;
    const auto basis = vov_test::read_colord_sets(vov_test::kColordDaylight);
    ASSERT_EQ(basis.size(), 3u);
    const float* tables[3] = {vov::CIE_S0, vov::CIE_S1, vov::CIE_S2};
    for (std::size_t s = 0; s < 3; ++s) {
        // 107 samples at 5 nm span 300 nm to 830 nm.
        ASSERT_EQ(basis[s].size(), 107u);
        for (std::size_t k = 0; k < basis[s].size(); ++k)
            ASSERT_FLOAT_EQ(tables[s][5 * k], static_cast<float>(basis[s][k]))
                << 300 + 5 * k << " nm, S" << s;
    }
    // 301 nm and 302 nm fall between colord's 5 nm samples, so the loop above never reaches them;
    // these two lines pin in-between values.
    EXPECT_FLOAT_EQ(vov::CIE_S0[1], 0.636f);
    EXPECT_FLOAT_EQ(vov::CIE_S0[2], 1.232f);

    // The blackbody by Planck's law at 5 nm with colord's observer.
    for (double T : {1000.0, 2856.0, 5200.0, 10000.0}) {
        std::vector<double> spd;
        for (int nm = 360; nm <= 830; nm += 5) {
            const double l = nm * 1e-9;
            // Planck's law with the first and second radiation constants in W·m² and m·K and the
            // wavelength l in metres; it gives 95 samples from 360 nm to 830 nm to match the
            // observer.
            spd.push_back(3.7418e-16 / (std::pow(l, 5) * (std::exp(0.014388 / (T * l)) - 1)));
        }
        const Chromaticity reference = integrate_5nm(spd);
        float x = 0, y = 0;
        vov::BlackbodyIlluminant(x, y, static_cast<float>(T));
        EXPECT_NEAR(x, reference.x, 2e-4) << T;
        EXPECT_NEAR(y, reference.y, 2e-4) << T;
    }

    // colord's illuminant A, normalised at 560 nm, with the 1 nm observer.
    const auto a = vov_test::read_colord_sets(vov_test::kColordIlluminantA);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(a[0].size(), 531u);
    // The set starts at 300 nm in 1 nm steps (531 samples up to 830 nm), so index 260 is 560 nm
    // and index 60 + i is 360 + i nm.
    const double at560 = a[0][260];
    double X = 0, Y = 0, Z = 0;
    // 471 samples cover 360 nm to 830 nm, matching G_LOCUS_XYZ's rows; the division by the 560 nm
    // value cancels out of x and y.
    for (int i = 0; i < 471; ++i) {
        const double s = a[0][60 + i] / at560;
        X += s * G_LOCUS_XYZ[i][1];
        Y += s * G_LOCUS_XYZ[i][2];
        Z += s * G_LOCUS_XYZ[i][3];
    }
    float x = 0, y = 0;
    vov::BlackbodyIlluminant(x, y, 2856.f);
    // This tolerance is five times the 2e-4 used for the Planck comparison above.
    EXPECT_NEAR(x, X / (X + Y + Z), 1e-3);
    EXPECT_NEAR(y, Y / (X + Y + Z), 1e-3);

    // D50 and D65 from colord's basis at 5 nm.
    for (float T : {5003.f, 6504.f}) {
        const double t = 1000.0 / T;
        // The CIE daylight-locus cubic in t = 1000/T for 4000 K to 7000 K, which both temperatures
        // lie in; for 6504 K, t is about 0.1538.
        const double xD = ((-4.607 * t + 2.9678) * t + 0.09911) * t + 0.244063;
        const double yD = (-3 * xD + 2.87) * xD - 0.275;
        // M1 and M2 weight the S1 and S2 basis so that S0 + M1·S1 + M2·S2 has the chromaticity xD,
        // yD.
        const double M = 0.2562 * xD + 0.0241 - 0.7341 * yD;
        const double M1 = (-1.7703 * xD - 1.3515 + 5.9114 * yD) / M;
        const double M2 = (-31.4424 * xD + 0.03 + 30.0717 * yD) / M;
        std::vector<double> spd;
        // Index 12 is 300 + 5·12 = 360 nm, so the 95 samples that remain line up with
        // integrate_5nm's observer.
        for (std::size_t k = 12; k < basis[0].size(); ++k)  // from 360 nm
            spd.push_back(basis[0][k] + M1 * basis[1][k] + M2 * basis[2][k]);
        const Chromaticity reference = integrate_5nm(spd);
        float dx = 0, dy = 0;
        vov::CIEDIlluminant(dx, dy, T);
        EXPECT_NEAR(dx, reference.x, 2e-4) << T;
        EXPECT_NEAR(dy, reference.y, 2e-4) << T;
    }
}

}  // namespace
