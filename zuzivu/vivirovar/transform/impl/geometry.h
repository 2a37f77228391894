#pragma once
// Geometry of the internal image: cropping, quarter turns, arbitrary
// rotation and resampling to a new size.
//
// Each function works in place: when it returns, the image holds planes b,
// e and f of the new size and its "width" and "height" tags are rewritten
// (_internal_image::resize_raster); B0 and the rest of the metadata stay.
//
//   crop_implementation(image, ctl, 10, 20, 110, 70);   // 100 x 50 from (10, 20)
//   rotate_cw_implementation(image, ctl);               // W x H becomes H x W
//   rotate_arbitrary_implementation(image, ctl, 0.1f);  // radians, counter-clockwise
//   resize_implementation(image, ctl, 2 * w, h);
//
// Cropping and quarter turns move samples without arithmetic. The arbitrary
// rotation and the resize resample in the linear DEF space and convert back
// with the image's B0. The callers check their arguments: a crop rectangle
// lies inside the image (left <= x < right, top <= y < bottom), sizes are at
// least 1. An interruption (cancellation, exhaustion) of a crop, a quarter
// turn or a shrinking resize leaves the image as it was; callers of the
// other forms work on a copy.

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"

namespace vov::transformation {

void crop_implementation(image::_internal_image& image, _task_controller& ctl, int left, int top,
                         int right, int bottom);

// Quarter turns; four in one direction, or one each way, restore the planes
// sample for sample.
void rotate_cw_implementation(image::_internal_image& image, _task_controller& ctl);
void rotate_ccw_implementation(image::_internal_image& image, _task_controller& ctl);

// Rotation by angle (radians, positive counter-clockwise) onto the rotated
// bounding box; the corners outside the source are black.
void rotate_arbitrary_implementation(image::_internal_image& image, _task_controller& ctl,
                                     float angle);

// Resampling to width x height (both >= 1): threefold parabolic subdivision
// to enlarge, area averaging to reduce, rows before columns.
void resize_implementation(image::_internal_image& image, _task_controller& ctl, int width,
                           int height);

}  // namespace vov::transformation
