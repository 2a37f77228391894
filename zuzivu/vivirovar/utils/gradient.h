#pragma once
// Colour strips for the editor's colour controls.
//
// A gradient is an internal image whose brightness and chromaticity run
// linearly from a begin value at the first column (HORIZONTAL) or row
// (VERTICAL) to an end value at the last, and stay constant across:
//
//   _gradient::_gradient_Vav_range range{1.f, 0.f, 2.f, 0.f, 0.5f, 0.f, 0.f};
//   std::unique_ptr<_internal_image> strip(
//       _gradient::Vav_gradient(256, 16, range, _gradient::HORIZONTAL));
//
// Vav_gradient ramps linear brightness B (encoded to log brightness with
// range.B0) and the chromaticity e, f; bch_gradient ramps brightness, chroma
// and hue (radians; chroma 1 lies on the boundary of human vision) and
// converts them to the image's coordinates. A strip one pixel long along its
// direction holds the begin values. Arguments are checked first, each check
// throwing _brxerror_logic with its assertion text.

#include "vivirovar/internal_image.h"
#include "zuzivu/channel.h"

namespace vov::utils::_gradient {

enum _gradient_orientation : int {
    HORIZONTAL = 0,  // from the left column to the right column
    VERTICAL = 1,    // from the top row to the bottom row
};

struct _gradient_Vav_range {
    float B0;          // reference brightness of the new image, > 0
    float Bbeg, Bend;  // linear brightness, >= 0
    float ebeg, eend;  // chromaticity e; ebeg within [-1, 1]
    float fbeg, fend;  // chromaticity f; fbeg within [-1, 1]
};

struct _gradient_bch_range {
    float B0;          // reference brightness of the new image, > 0
    float bbeg, bend;  // linear brightness, >= 0
    float cbeg, cend;  // chroma
    float hbeg, hend;  // hue in radians
};

// A new width x height image (the caller's) with B0 = range.B0 whose linear
// brightness runs from Bbeg to Bend, e from ebeg to eend and f from fbeg to
// fend.
image::_internal_image* Vav_gradient(int width, int height, const _gradient_Vav_range& range,
                                     const _gradient_orientation& orientation);
// The same for linear brightness bbeg to bend, chroma cbeg to cend and hue
// hbeg to hend, converted to the image's b, e, f.
image::_internal_image* bch_gradient(int width, int height, const _gradient_bch_range& range,
                                     const _gradient_orientation& orientation);

// Fills the plane with the ramp from beg to end (see fill_ramp).
void _fill_channel(image::_raster_channel<float>& channel, float beg, float end,
                   const _gradient_orientation& orientation);

// The argument checks of Vav_gradient and bch_gradient, in their order.
void check_arguments(int width, int height, const _gradient_Vav_range& range,
                     const _gradient_orientation& orientation);
void check_arguments(int width, int height, const _gradient_bch_range& range,
                     const _gradient_orientation& orientation);

// Fills a row-major plane of width x height floats with the ramp from beg
// (first row or column) to end (last): sample i along the ramp gets
// i * (end - beg) / (n - 1) + beg in single precision, n being the plane's
// extent along the orientation; with n = 1 every sample is beg.
void fill_ramp(float* plane, int width, int height, float beg, float end,
               const _gradient_orientation& orientation);

}  // namespace vov::utils::_gradient
