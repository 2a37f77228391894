#pragma once
// The radius slider of the local tone dialogs: 20 positions, each a radius
// in percent of the image's smaller side. A typed radius moves the slider
// to the largest entry not above it, after clamping it to 0.5 .. 12 in
// single precision (12 also for a text that is not a number):
//
//   radiusSliderPosition(2.2)   // 6 (2.0); 2.5 gives 7, 20 gives 19, 0.3 gives 0

// The edit beside it takes kRadiusPercentMinimum to kRadiusPercentMaximum
// (core/operations/halo_reduction.h).

#include <array>

#include "core/operations/halo_reduction.h"

inline constexpr std::array<float, 20> RADIUS_VALUES = {0.5f, 0.75f, 1.f, 1.25f, 1.5f, 1.75f, 2.f,
                                                        2.5f, 3.f,   3.5f,  4.f, 4.5f,  5.f,  6.f,
                                                        7.f,  8.f,   9.f,   10.f, 11.f, 12.f};

int radiusSliderPosition(double percent);
