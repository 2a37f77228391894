#include "helpers/image/illuminant.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "vivirovar/utils/locus.h"

namespace vov {

namespace {

using utils::locus::G_LOCUS_XYZ;
using utils::locus::G_LOCUS_XYZ_SIZE;

constexpr int kObserverFirstNm = 360;
// Index of the observer's first wavelength in the daylight tables.
constexpr int kDaylightOffset = kObserverFirstNm - kCieDaylightFirstNm;
static_assert(kDaylightOffset + 471 == kCieDaylightSamples,
              "the daylight tables end where the observer does");

constexpr float kDaylightMinK = 4000.f;
constexpr float kDaylightMaxK = 25000.f;

// Planck's radiation constants: c1 in W m^2, c2 in m K.
constexpr double kC1 = 3.7418e-16;
constexpr double kC2 = 0.014388;

// The two temperatures around T whose chromaticities give the locus
// direction, and the tint that moves the point by one unit of (e, f).
constexpr float kLocusBelow = 0.99f;
constexpr float kLocusAbove = 1.01f;
constexpr float kTintPerUnit = -10.f;

}  // namespace

void CIEDIlluminant(float& x, float& y, float T) {
    // Written as a negated range test, so that NaN is refused too.
    if (!(T >= kDaylightMinK && T <= kDaylightMaxK))
        throw std::runtime_error(
            "Color temperature of CIE D-Illuminant should be in range from 4,000K to 25,000K");
    const float t = 1000.f / T;
    const float xD = T <= 7000.f ? ((-4.607f * t + 2.9678f) * t + 0.09911f) * t + 0.244063f
                                 : ((-2.0064f * t + 1.9018f) * t + 0.24748f) * t + 0.23704f;
    const float yD = (-3.f * xD + 2.87f) * xD - 0.275f;
    const float M = 0.2562f * xD + 0.0241f - 0.7341f * yD;
    const float invM = 1.f / M;
    const float M1 = (-1.7703f * xD - 1.3515f + 5.9114f * yD) * invM;
    const float M2 = (-31.4424f * xD + 0.03f + 30.0717f * yD) * invM;
    double X = 0, Y = 0, Z = 0;
    for (std::size_t i = 0; i < G_LOCUS_XYZ_SIZE; ++i) {
        const std::size_t d = i + kDaylightOffset;
        const float S = M1 * CIE_S1[d] + CIE_S0[d] + M2 * CIE_S2[d];
        X += S * G_LOCUS_XYZ[i][1];
        Y += S * G_LOCUS_XYZ[i][2];
        Z += S * G_LOCUS_XYZ[i][3];
    }
    const double sum = X + Y + Z;
    x = static_cast<float>(X / sum);
    y = static_cast<float>(Y / sum);
}

color::_XYZ BlackbodyIlluminant(float T) {
    if (!(T > 0.f)) throw std::runtime_error("Color temperature should be positive");
    double X = 0, Y = 0, Z = 0;
    for (std::size_t i = 0; i < G_LOCUS_XYZ_SIZE; ++i) {
        const double lambda = static_cast<float>(kObserverFirstNm + static_cast<int>(i)) * 1e-9f;
        const double lambda2 = lambda * lambda;
        const double M = kC1 / (lambda2 * lambda2 * lambda * (std::exp(kC2 / (T * lambda)) - 1.0));
        X += G_LOCUS_XYZ[i][1] * M;
        Y += G_LOCUS_XYZ[i][2] * M;
        Z += G_LOCUS_XYZ[i][3] * M;
    }
    return color::_XYZ(static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z));
}

void BlackbodyIlluminant(float& x, float& y, float T) {
    const color::_XYZ c = BlackbodyIlluminant(T);
    const float s = c.values[0] + c.values[1] + c.values[2];
    x = static_cast<float>(static_cast<double>(c.values[0]) / s);
    y = static_cast<float>(static_cast<double>(c.values[1]) / s);
}

color::_ef BlackbodyIlluminant(float T, float tint) {
    const color::_ef p0(BlackbodyIlluminant(T), 1.f);
    const color::_ef p1(BlackbodyIlluminant(kLocusBelow * T), 1.f);
    const color::_ef p2(BlackbodyIlluminant(kLocusAbove * T), 1.f);
    const float de = p2.values[0] - p1.values[0];
    const float df = p2.values[1] - p1.values[1];
    float m = std::sqrt(df * df + de * de);
    if (m < FLT_EPSILON) m = 1.f;
    const float s = tint / kTintPerUnit;
    color::_ef moved(p0.values[0] + (-df / m) * s, p0.values[1] + (de / m) * s);
    // Through chroma and hue, which keeps the point inside the human gamut.
    moved.set(color::_ch(moved, -1.f), -1.f);
    return moved;
}

}  // namespace vov
