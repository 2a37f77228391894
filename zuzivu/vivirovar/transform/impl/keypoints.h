#pragma once
// The keypoints diagnostic: a multiscale wavelet analysis of plane b.
//
//   keypoints_implementation(image, ctl, 50);
//
// Rows and columns of the smooth area are split again and again into smooth
// and detail halves (vivirovar/utils/wavelet.h) while the area is larger than
// max(11, 2 * amount) in some direction, then once more in both; every step
// is then undone in reverse order and plane b written back, equal to the
// input up to single-precision rounding. Each step prints "horz" or "vert", a
// tab and the size of the area it worked on ("horz\t640x480") to standard
// output, with one empty line between analysis and reconstruction.
//
// amount must be at least 1, and width and height above 10 and at least
// max(11, 2 * amount); otherwise _brxerror_logic "Assertion '...'" before
// anything is copied or printed. No progress is reported; planes e and f and
// B0 are not touched.

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"

namespace vov::transformation {

// One lifting step: kind 0 transformed the rows of a width x height area,
// kind 1 its columns.
struct tile {
    int kind;
    int width;
    int height;
};

void keypoints_implementation(image::_internal_image& image, _task_controller& controller,
                              int amount);

}  // namespace vov::transformation
