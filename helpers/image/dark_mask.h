#pragma once
// A weight plane marking the dark areas of an internal image: 1 where the
// image is black, falling linearly with linear brightness to 0 at the chosen
// level, and 0 everywhere brighter. The plane has the image's size and the
// layout of its own planes (one float per pixel in row order), as the
// library's masked operations take their weight.
//
//   const auto weights = mask::create_dark_mask_linear(image, 0.25f);   // a quarter of display white

#include <memory>

#include "vivirovar/internal_image.h"

namespace mask {

// The linear brightness of display white: `threshold` is a fraction of it.
inline constexpr double kDisplayWhite = 1.41637;
// d without a division. Its reciprocal gives the same float for every float
// B: float(double(B) * kPerDisplayWhite) == float(double(B) / kDisplayWhite).
// Split into two floats, fmaf(B, high, B * low) gives it in single precision
// for every float B of magnitude kSplitExactFrom or more, 0, inf and NaN.
inline constexpr double kPerDisplayWhite = 1.0 / kDisplayWhite;
inline constexpr float kPerDisplayWhiteHigh = float(kPerDisplayWhite);
inline constexpr float kPerDisplayWhiteLow = float(kPerDisplayWhite - double(kPerDisplayWhiteHigh));
inline constexpr float kSplitExactFrom = 0x1p-107f;

// Width and height come from the image's metadata. With d = B / 1.41637 (B
// the linear brightness of a pixel, the quotient rounded to float) the
// weight is 1 - d / threshold while threshold > d, else 0 (a threshold of 0
// or less and every NaN give 0). Throws the plane's own error for a negative
// size, std::bad_alloc when the plane cannot be allocated, and a logic error
// when the metadata's size is not that of the brightness plane.
std::unique_ptr<vov::image::_raster_channel<float>> create_dark_mask_linear(
    const vov::image::_internal_image& image, float threshold);

}  // namespace mask
