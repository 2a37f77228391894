#pragma once
// Shadow/highlight: on the full-log scale (vivirovar/transform/impl/
// full_log.h) the local average around each pixel is stretched or
// compressed linearly about a pivot, with one gain below it (shadow) and
// another above it (highlight); the pixel's detail (its distance from the
// local average) is added back times lcntr-adj. Only plane b changes.
//
// First generation: one pivot, Binvariant. Second generation: a shadow
// threshold and a highlight threshold, with a middle band between them
// that keeps its local average. A side whose gain is within 0.001 of 1 is
// left untouched, detail included; when both are, the image is not touched
// at all.
//
//   shl_implementation(image, ctl, 20.f, 0.5f, 1.f, 0.4f, 1.f, nullptr);  // lift shadows
//
// Each generation has three entry points by averaging filter: Gaussian,
// advanced (sigma) and fast advanced (maskthreshold, gridradius, sigma).
// The average takes progress 0 .. 0.5, the tone step 0.5 .. 1. A mask (the
// image's size) weighs average and result as in local contrast. Arguments
// are not checked here (the transformations refuse bad values first).

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::transformation {

using image::_raster_channel;

void shl_implementation(image::_internal_image& image, _task_controller& controller, float radius,
                        float shadow, float highlight, float Binvariant, float lcntr_adj,
                        const _raster_channel<float>* mask);
void shl2_implementation(image::_internal_image& image, _task_controller& controller, float radius,
                         float shadow, float highlight, float Binvariant, float lcntr_adj,
                         const _raster_channel<float>* mask, float sigma);
void shl3_implementation(image::_internal_image& image, _task_controller& controller, float radius,
                         float shadow, float highlight, float Binvariant, float lcntr_adj,
                         float maskthreshold, float gridradius,
                         const _raster_channel<float>* mask, float sigma);

void shl_implementation2(image::_internal_image& image, _task_controller& controller, float radius,
                         float shadow, float highlight, float shadow_threshold,
                         float highlight_threshold, float lcntr_adj,
                         const _raster_channel<float>* mask);
void shl2_implementation2(image::_internal_image& image, _task_controller& controller,
                          float radius, float shadow, float highlight, float shadow_threshold,
                          float highlight_threshold, float lcntr_adj,
                          const _raster_channel<float>* mask, float sigma);
void shl3_implementation2(image::_internal_image& image, _task_controller& controller,
                          float radius, float shadow, float highlight, float shadow_threshold,
                          float highlight_threshold, float lcntr_adj, float maskthreshold,
                          float gridradius, const _raster_channel<float>* mask, float sigma);

}  // namespace vov::transformation
