#pragma once
// Wrapping of angles (radians or degrees) into one turn, in a single step
// whatever the magnitude: fmod is exact, so an angle already in range comes
// back unchanged and one a turn or two outside loses no more than a rounded
// addition of the period would.
//
//   const float h = vov::helpers::wrap_angle(hue, 0.f, kTwoPi);   // [0, 2 pi)

#include <cmath>
#include <limits>

namespace vov::helpers {

// a wrapped into [low, low + period); NaN for an infinite or NaN a.
inline float wrap_angle(float a, float low, float period) {
    if (!std::isfinite(a)) return std::numeric_limits<float>::quiet_NaN();
    const double p = period;
    double r = std::fmod(static_cast<double>(a) - low, p);
    if (r < 0) r += p;
    const float wrapped = static_cast<float>(r + low);
    // Rounding to float may land on the upper end, which belongs to the next
    // turn.
    return wrapped < low + period ? wrapped : low;
}

}  // namespace vov::helpers
