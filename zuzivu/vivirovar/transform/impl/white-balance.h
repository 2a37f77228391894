#pragma once
// White balance: the source chromaticity (something that should look white)
// becomes the target white, and every other colour moves along.
//
//   wb_locus_implementation(image, ctl, 0.f, 0.f, 0.1f, 0.f, nullptr);
//
// wb_locus_implementation turns the sphere of colour directions in linear
// DEF about the axis normal to the source and target directions, by the
// angle between them (at most a quarter turn): e and f change, plane b and
// B0 stay bit for bit. A source or target outside the unit disk, or the two
// directions equal or opposite, give the identity.
//
// wb_bradford_implementation adapts XYZ between the two whites with the
// Bradford matrix (cmss::build_bradford): e, f and the linear brightness
// change. A matrix that is not finite (a source whose cone response has a
// component of 0, or a coordinate that is not a number) is replaced by the
// identity, so the image keeps its colours instead of turning into NaN.
//
// Both tabulate their map on a chromaticity grid of scale 100
// (vivirovar/transform/impl/grid.h) and blend through the mask as described
// there; for Bradford a weight m also takes (factor - 1) m + 1 of the
// brightness factor.

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/utils/linalg.h"
#include "zuzivu/channel.h"

namespace vov::transformation {

void wb_locus_implementation(image::_internal_image& image, _task_controller& controller,
                             float srce, float srcf, float dste, float dstf,
                             const image::_raster_channel<float>* mask);

void wb_bradford_implementation(image::_internal_image& image, _task_controller& controller,
                                float srce, float srcf, float dste, float dstf,
                                const image::_raster_channel<float>* mask);

// The XYZ matrix of the Bradford balance from source (srce, srcf) to target
// (dste, dstf): the identity when it would not be finite.
utils::linalg::_matrix3 wb_bradford_matrix(float srce, float srcf, float dste, float dstf);

// The DEF rotation of the locus balance (the identity in the cases above).
utils::linalg::_matrix3 wb_locus_matrix(float srce, float srcf, float dste, float dstf);

}  // namespace vov::transformation
