#pragma once
// Noise reduction of the internal image, in place.
//
//   nr_brightness_implementation(image, ctl, 3.f, 8.f, nullptr);  // smooths plane b
//   nr_chromatic_implementation(image, ctl, 3.f, 8.f, nullptr);   // smooths planes e, f
//   nr_dark_implementation(image, ctl, 0.011f);                   // greys pixels below B 0.011
//
// The two filters average a square neighbourhood of half-size
// n = ceil(2 radius + 0.5) (cut to the image, never mirrored), weighing a
// neighbour at offset (dx, dy) by exp(-(dx^2 + dy^2) / radius^2) times a
// similarity e^(-16 q / s^2) of its squared colour distance q, s = sigma / 100,
// read from a 1024-entry table; a neighbour with q >= s^2 does not count.
// The brightness filter's distance is (0.3 db)^2; the chromatic filter's is
// Dvrx_square over b and the chromaticity scaled by b below 1, and it
// averages the unfiltered e and f. A mask sample m weighs the result:
// m <= 0 keeps the pixel exactly, otherwise m * filtered + (1 - m) * old.
//
// Arguments are not checked here (the transformations in
// vivirovar/transform/Noise.h refuse radius, sigma and T not above 2^-126).
// The filters run rows on the library's pool with one tick per row; the
// decolouring's progress is that of its toning step. A cancellation leaves
// the tiles of rows already done changed.

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::transformation {

// The squared colour distance of the chromatic filter:
// (0.3 (b2 - b1))^2 + (e2 - e1)^2 + (f2 - f1)^2, added in that order; T is
// float, or a vector of floats for several pixels at once.
template <class T>
inline T Dvrx_square(T b1, T e1, T f1, T b2, T e2, T f2) {
    const T db = 0.3f * (b2 - b1);
    const T de = e2 - e1;
    const T df = f2 - f1;
    return db * db + de * de + df * df;
}

void nr_brightness_implementation(image::_internal_image& image, _task_controller& controller,
                                  float radius, float sigma,
                                  const image::_raster_channel<float>* mask);

void nr_chromatic_implementation(image::_internal_image& image, _task_controller& controller,
                                 float radius, float sigma,
                                 const image::_raster_channel<float>* mask);

// Where the filters' loops over groups of eight pixels run: on the AVX2
// unit, or in portable code. Both give the same bits; the filters above take
// AVX2 where the processor has it (noise_lanes_here()).
enum class noise_lanes { avx2, portable };
noise_lanes noise_lanes_here();
void nr_brightness_with(noise_lanes lanes, image::_internal_image& image,
                        _task_controller& controller, float radius, float sigma,
                        const image::_raster_channel<float>* mask);
void nr_chromatic_with(noise_lanes lanes, image::_internal_image& image,
                       _task_controller& controller, float radius, float sigma,
                       const image::_raster_channel<float>* mask);

// Pixels of linear brightness B below T lose the fraction 1 - B / T of their
// chromaticity (B = 0 becomes neutral, B >= T keeps its colour).
void nr_dark_implementation(image::_internal_image& image, _task_controller& controller,
                            float threshold);

}  // namespace vov::transformation
