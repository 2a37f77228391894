#pragma once
// Illuminant chromaticities from a colour temperature: CIE daylight (the D
// series) and the blackbody (Planckian) radiator, integrated against the
// CIE 1931 2-degree colour-matching functions from 360 nm to 830 nm in 1 nm
// steps (the library's observer table, vivirovar/utils/locus.h).
//
//   float x, y;
//   vov::CIEDIlluminant(x, y, 6504.f);                       // D65
//   vov::color::_ef white = vov::BlackbodyIlluminant(5200.f, 3.f);
//
// Temperatures are in kelvin; one outside a function's range throws
// std::runtime_error.

#include "vivirovar/color.h"

namespace vov {

// The CIE daylight basis functions S0, S1, S2 from 300 nm to 830 nm in 1 nm
// steps (index i is 300 + i nm), linearly interpolated from the CIE's 5 nm
// table (cie_daylight_table.py writes them).
constexpr int kCieDaylightFirstNm = 300;
constexpr int kCieDaylightSamples = 531;
extern const float CIE_S0[kCieDaylightSamples];
extern const float CIE_S1[kCieDaylightSamples];
extern const float CIE_S2[kCieDaylightSamples];

// CIE 1931 chromaticity (x, y) of daylight of correlated colour temperature
// T, from 4000 K to 25000 K.
void CIEDIlluminant(float& x, float& y, float T);

// The XYZ colour of a blackbody at T > 0 kelvin by Planck's law, summed
// over the observer's wavelengths (not normalised).
color::_XYZ BlackbodyIlluminant(float T);
// Its CIE 1931 chromaticity (x, y).
void BlackbodyIlluminant(float& x, float& y, float T);
// Its Vav chromaticity (e, f), moved across the Planckian locus by tint / 10
// along the locus normal (a positive tint to the right of the direction of
// rising temperature) and kept inside the human gamut: a point beyond the
// boundary lands on it at the same hue.
color::_ef BlackbodyIlluminant(float T, float tint);

}  // namespace vov
