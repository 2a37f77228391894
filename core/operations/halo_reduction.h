#pragma once
// The local steps' radius and halo reduction, shared by the brightness and
// contrast operation (its local-contrast step) and the shadow and highlight
// operation.
//
// The radius is set in percent of the image's smaller side; the step takes
// pixels. With halo reduction the step is the fast-mask variant of its
// transformation, whose mask threshold and grid radius follow the halo
// slider's position (1 fast, 2 optimal, 3 quality) and the step's gamma:
//
//   const double r = haloPixelRadius(2.5, 5000, 3000, true);   // 75
//   const auto mask = haloMask<float>(2, 3.f);                  // 0.1, 7
//
// The brightness dialog works the threshold out in double precision, the
// shadow and highlight dialog in single precision: T is that precision.

#include <algorithm>
#include <cmath>

// The keys of the radius percent and of the halo slider's position (0 to 2)
// in the operations' presets; recipes name the slider the same way.
inline constexpr const char* kRadiusPercentKey = "radius_float";
inline constexpr const char* kHaloSliderKey = "reduce_halo_slider";

// The radius percents the dialogs take, and a recipe is held to.
inline constexpr double kRadiusPercentMinimum = 0.1;
inline constexpr double kRadiusPercentMaximum = 12;

// The percent held to kRadiusPercentMinimum .. kRadiusPercentMaximum (NaN to
// the minimum): a recipe from elsewhere may say anything.
double heldRadiusPercent(double percent);

// The fewest pixels of a halo-reduced step's radius.
inline constexpr double kHaloMinimumRadius = 10;

// truncate(0.01 x percent x smaller side), the side as float widened to
// double; at least kHaloMinimumRadius with halo reduction. NaN stays NaN.
double haloPixelRadius(double percent, int width, int height, bool halo);

struct haloMaskParams {
    float maskthreshold;
    float gridradius;
};

template <class T>
haloMaskParams haloMask(int position, T gamma) {
    switch (position) {
    case 2:
        return {gamma > T(2) ? float(T(0.2) / (gamma - T(1))) : 0.2f, 7.f};
    case 3:
        return {gamma > T(1.5) ? float(T(0.1) / (gamma * gamma - T(1.25))) : 0.1f, 10.f};
    default:
        return {1.f, 5.f};
    }
}
