#pragma once
// Colour correction: up to a few chosen chromaticities move to new places in
// the (e, f) plane and drag their neighbourhoods along; white and everything
// far from the chosen colours stay.
//
//   color_correction_implementation(image, ctl, {{0.2f, 0.f, 0.25f, 0.f}}, nullptr);
//
// Move i acts inside a disc around its source s_i whose radius is half the
// distance to white and half the distance to every other source, so discs
// never reach white and never overlap. Inside, a point at distance g from
// s_i moves by (1 - g / radius) of the move: the whole move at the source,
// nothing at the edge. A move longer than its radius is refused with
// _brxerror_runtime "Point {0} movement is too big " (i, counting from 0)
// before anything changes; a move of 1e-5 or less, or one with a coordinate
// that is not a number, does nothing.
//
// The map is tabulated on a fine chromaticity grid (scale 768,
// vivirovar/transform/impl/grid.h) and blended through the mask as described
// there. Plane b and B0 never change.

#include <vector>

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::transformation {

// One colour move: source (e, f), then target (e, f).
struct _cccolor {
    float e;
    float f;
    float en;
    float fn;
};

void color_correction_implementation(image::_internal_image& image, _task_controller& ctl,
                                     const std::vector<_cccolor>& colors,
                                     const image::_raster_channel<float>* mask);

}  // namespace vov::transformation
