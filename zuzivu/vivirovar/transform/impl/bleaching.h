#pragma once
// Bleaching: adding white to, or taking it from, every pixel of the internal
// image, in place. In the linear DEF space white lies on the D axis, so these
// change a pixel's D and keep its E and F:
//
//   bleaching_add_implementation(image, ctl, 0.2f, nullptr);       // D + 0.2
//   bleaching_relative_implementation(image, ctl, -1.f, nullptr);  // D * 2^-1
//   bleaching_baverage_implementation(image, ctl, 10.f, nullptr);  // D + 10% of mean B
//
// Taking white away makes a colour darker and more saturated; it stops where
// the colour's chromaticity reaches the boundary of human vision at its hue.
//
// The pipettes' algorithms are thin:
//
//   whitepipette_implementation(image, ctl, a, mask);   // exposure by log2(a) stops
//   blackpipette_implementation(image, ctl, a, mask);   // bleaching_add with -a
//
// A mask (a plane of the image's size, or null; see
// vivirovar/transformbase/transform_mask.h) weighs each pixel's change as each
// function says; its samples are not clamped. Arguments are not checked here
// (the transformations in vivirovar/transform/Bleaching.h and Pipette.h do).
// Row loops run on the library's pool with one tick per row; an image without
// pixels is left alone and reports nothing. A cancellation leaves the rows
// already done changed.

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::transformation {

// D + v for every pixel; with a mask, D + v * m. A negative addend stops at
// the D at which the pixel's chromaticity radius reaches the locus radius of
// its hue (a neutral pixel at D = 0, its E and F set to 0). Every row goes
// through DEF and back, also for v = 0.
void bleaching_add_implementation(image::_internal_image& image, _task_controller& controller,
                                  float v, const image::_raster_channel<float>* mask);

// D * 2^v; with a mask, D * ((2^v - 1) * m + 1). v <= -126 sets D to 0 and
// v >= 128 to the largest float, with a mask only where m != 0. Within
// log2(1 -/+ 2^-23) of 0, or for a NaN v, nothing changes and nothing is
// reported.
void bleaching_relative_implementation(image::_internal_image& image,
                                       _task_controller& controller, float v,
                                       const image::_raster_channel<float>* mask);

// Adds p percent of the image's mean linear brightness to D. The mean takes
// every pixel with B above the smallest normal float (with a mask: where
// m > 0, each with weight 1) on progress 0 .. 0.3; the add step, with the
// mask, takes 0.3 .. 1. No pixel counted: nothing changes and the progress
// stays at 0.3.
void bleaching_baverage_implementation(image::_internal_image& image,
                                       _task_controller& controller, float p,
                                       const image::_raster_channel<float>* mask);

// Changes the exposure by log2(a) stops (a > 0) through
// brightness_implementation, with its mask rules.
void whitepipette_implementation(image::_internal_image& image, _task_controller& controller,
                                 float a, const image::_raster_channel<float>* mask);

// Takes the amount a of white away from D: bleaching_add_implementation(-a).
void blackpipette_implementation(image::_internal_image& image, _task_controller& controller,
                                 float a, const image::_raster_channel<float>* mask);

}  // namespace vov::transformation
