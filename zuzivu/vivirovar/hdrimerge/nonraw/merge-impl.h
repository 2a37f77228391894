#pragma once
// Building blocks of the shift-and-rotate estimation: planes reduced by
// block means, and the midpoint cubic interpolant.

#include "vivirovar/bitmap_image.h"
#include "zuzivu/channel.h"

namespace vov::hdri {

// A plane of (width / scale) x (height / scale) block means of src: sample
// (i, j) is the mean of the scale x scale block at (i scale, j scale); the
// last width mod scale columns and height mod scale rows are left out. A
// scale below 2 is _brxerror_logic "Assertion 'scale > 1'".
class _packed_channel : public image::_raster_channel<float> {
public:
    _packed_channel(const image::_raster_channel<float>& src, int scale);
};

// The largest of scale x sample over all samples of the bitmap, NaN left
// out (-infinity when there is none).
float largest_scaled_sample(const image::_bitmap_image_common<float>& img, float scale);

// The 4-point cubic value midway between it[-1] and it[1], for data whose
// known samples sit at odd distances from it.
template <class T, class It>
struct _interpolant_cubic {
    T operator()(It it) const {
        return (T(9) * (it[-1] + it[1]) - (it[-3] + it[3])) * T(0.0625);
    }
};

}  // namespace vov::hdri
