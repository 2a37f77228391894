#pragma once
// Automatic tone mapping ("wands"): an HDR image mapped onto what a monitor
// shows, from a target contrast ratio and the brightness of the monitor's
// white, or (highlights) the input level that becomes mid-grey.
//
//   wand_contrast_implementation(image, ctl, 1000.f, 1.416372f);   // gamma, then detail
//   wand_shl_implementation(image, ctl, 1000.f, 1.416372f);        // shadows/highlights
//   wand_highlights_implementation(image, ctl, 0.25494695f);       // compress highlights
//
// Each is a fixed sequence of the tone and colour steps of the library
// (contrast, brightness, bleaching, local contrast, chroma) with statistics
// of the image taken in between; the steps get fixed sub-ranges of the
// progress. Statistics are parallel reductions in double precision whose
// result does not depend on the thread count. An image without pixels is
// returned unchanged, with no progress. Arguments are not checked here (the
// transformations refuse bad values first).

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::transformation {

void wand_contrast_implementation(image::_internal_image& image, _task_controller& controller,
                                  float contrast, float Bmax);
void wand_contrast2_implementation(image::_internal_image& image, _task_controller& controller,
                                   float contrast, float Bmax);
void wand_contrast3_implementation(image::_internal_image& image, _task_controller& controller,
                                   float contrast, float Bmax, float maskthreshold,
                                   float gridradius);

void wand_highlights_implementation(image::_internal_image& image, _task_controller& controller,
                                    float Bavg);

void wand_shl_implementation(image::_internal_image& image, _task_controller& controller,
                             float contrast, float Bmax);
void wand_shl2_implementation(image::_internal_image& image, _task_controller& controller,
                              float contrast, float Bmax);
void wand_shl3_implementation(image::_internal_image& image, _task_controller& controller,
                              float contrast, float Bmax, float maskthreshold, float gridradius);

// The shared step of the shadow/highlight family, given a local average
// ("mask") of plane b: maps the mask levels 1, mean and maximum onto 1, a
// middle level and the top level of the contrast, moving each pixel with
// its mask value; then exposure, detail and chroma. Fails with the logic
// errors of its gains when the mask's mean is 1 or reaches its maximum.
void wand_shl_internals(image::_internal_image& image, _task_controller& controller,
                        const image::_raster_channel<float>& mask, float contrast, float Bmax);

// The numbers the wands derive, exposed for inspection.

// Gamma of the contrast family for a largest plane-b value m: 1 when
// m - 1 <= 0.001, else (ln(contrast / 16) - 1) / (m - 1).
float wand_contrast_gamma(float m, float contrast);

// Levels of the shadow/highlight step on the full-log scale for a mask of
// mean mu and maximum mx.
struct _wand_shl_levels {
    float top;               // Lt = ln(contrast / 64) + 1
    float middle;            // h = Lt / 2
    float gamma_shadows;     // (h - 1) / (mu - 1)
    float gamma_highlights;  // (Lt - h) / (mx - mu)
};
_wand_shl_levels wand_shl_levels(float contrast, float mu, float mx);

// The radius of the local averages of the contrast and shadow/highlight
// families: 1 % of the shorter side, within 20 .. 100 pixels.
float wand_radius(int width, int height);

}  // namespace vov::transformation
