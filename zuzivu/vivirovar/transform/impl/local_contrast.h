#pragma once
// Local contrast: each pixel's brightness pushed away from (gamma > 1) or
// drawn towards (gamma < 1) the local average of its neighbourhood, on the
// full-log scale (vivirovar/transform/impl/full_log.h). Only plane b
// changes.
//
//   local_contrast_implementation(image, ctl, 20.f, 1.5f, 0.f, nullptr);
//
// The three entry points differ in the local average of plane b: Gaussian,
// advanced (edge-aware, sigma) and fast advanced (sigma, maskthreshold,
// gridradius). The average takes progress 0 .. 0.95, the tone step the rest.
// With a mask (the image's size) a pixel of weight m > 0 stores
// m * new + (1 - m) * old and the others keep their value; the mask also
// weighs the average. threshold has no effect. Arguments are not checked
// here: the transformations refuse bad values first. A cancellation during
// the tone step leaves the rows already done changed.

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::transformation {

void local_contrast_implementation(image::_internal_image& image, _task_controller& controller,
                                   float radius, float gamma, float threshold,
                                   const image::_raster_channel<float>* mask);
void local_contrast2_implementation(image::_internal_image& image, _task_controller& controller,
                                    float radius, float gamma, float threshold,
                                    const image::_raster_channel<float>* mask, float sigma);
void local_contrast3_implementation(image::_internal_image& image, _task_controller& controller,
                                    float radius, float gamma, float threshold,
                                    float maskthreshold, float gridradius,
                                    const image::_raster_channel<float>* mask, float sigma);

}  // namespace vov::transformation
