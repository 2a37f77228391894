#pragma once
// Brightness, contrast and toning of the internal image, in place.
//
// Plane b holds brightness against the reference B0 (b = B / B0 up to B0,
// ln(B / B0) + 1 above), so scaling every pixel's linear brightness is a
// change of B0 alone, and a power law about B0 is a formula on b:
//
//   brightness_implementation(image, ctl, 1.f, nullptr);  // B0 doubles, planes stay
//   contrast_impl(image, ctl, 2.f, 0.4f, nullptr);       // B'' = 0.4 (B / 0.4)^2
//   toning_implementation(image, ctl, 0.1f, 0.f, nullptr); // every pixel gets (e, f)
//
// A mask (a plane of the image's size, or null; see
// vivirovar/transformbase/transform_mask.h) weighs each pixel's change as
// each function says. Arguments are not checked here: the transformations
// in vivirovar/transform/Contrast.h refuse bad values first. Row loops run
// on the library's pool with one tick per row and allocate nothing; the
// paths without a row loop report progress 1 once. A cancellation leaves the
// rows already done changed.

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::transformation {

// Multiplies every pixel's linear brightness by k = 2^EV.
// Without a mask only B0 changes: B0 * k in double precision, kept within
// FLT_MIN .. FLT_MAX (a NaN product gives FLT_MIN). With a mask B0 stays
// and each pixel's B is multiplied by (k - 1) * m + 1, with k at most
// FLT_MAX and the new b at most that of FLT_MAX; pixels whose factor is 1
// (m = 0 among them) keep b exactly.
void brightness_implementation(image::_internal_image& image, _task_controller& controller,
                               float EV, const image::_raster_channel<float>* mask);

// Power law of brightness about Binvariant: B'' = Binvariant * (B / Binvariant)^gamma.
// Stage 1 (progress 0 .. 0.99) maps b to b^gamma up to 1 and to
// (b - 1) * gamma + 1 above, at most ln(FLT_MAX) + 1; with a mask, samples
// m > 0 blend (1 - m) * b + m * target and the others keep b. Stage 2
// (0.99 .. 1) is brightness_implementation with
// EV = log2((Binvariant / B0)^(1 - gamma)) and the same mask.
void contrast_impl(image::_internal_image& image, _task_controller& controller, float gamma,
                   float Binvariant, const image::_raster_channel<float>* mask);

// Gives pixels the chromaticity (e, f), keeping plane b and B0: without a
// mask planes e and f are filled; with one each pixel moves to
// (1 - m) * old + m * tone.
void toning_implementation(image::_internal_image& image, _task_controller& controller, float e,
                           float f, const image::_raster_channel<float>* mask);

}  // namespace vov::transformation
