#pragma once
// Chroma, hue and the colour equalizer: changes of colourfulness and hue
// measured against the boundary of human vision, applied through a
// chromaticity grid (vivirovar/transform/impl/grid.h, scale 100). Plane b and
// B0 never change; white stays white.
//
//   hue_implementation(image, ctl, 0.5f, nullptr);          // every hue + 0.5 rad
//   chroma_implementation(image, ctl, 1.5f, nullptr);       // stronger colours
//   chroma_implementation(image, ctl, {2, 1, 1, 1, 1, 1}, nullptr);  // only reds
//
// Chroma c (0 at white, 1 on the boundary) passes through a smooth curve that
// keeps 0 and 1: with k = tan(atan(gain) - pi/4) = (gain - 1) / (gain + 1) it
// follows x(s) = s - k sin(pi s) / pi, y(s) = s + k sin(pi s) / pi, so its
// slope is gain at white and 1 / gain at the boundary. Colours on or beyond
// the boundary come out on it, at their (turned) hue.
//
// The six gains of the equalizer belong to the hues 0, 60, ..., 300 degrees
// (red, yellow, green, cyan, blue, magenta); between them the curve parameter
// blends smoothly, reaching each gain's own value at its hue.
//
// Masks as in grid.h. Gains are not checked here (the transformations in
// vivirovar/transform/ChromaHue.h refuse those that are not positive); a
// non-finite angle or curve parameter leaves the image as it was.

#include <vector>

#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::transformation {

// Turns every hue by angle radians (positive from +e towards +f).
void hue_implementation(image::_internal_image& image, _task_controller& ctl, float angle,
                        const image::_raster_channel<float>* mask);

// Chroma by one gain (1 changes nothing; 0 presses chroma near white to 0).
void chroma_implementation(image::_internal_image& image, _task_controller& ctl, float gain,
                           const image::_raster_channel<float>* mask);

// Chroma by six gains at the hues 0, 60, ..., 300 degrees; another number of
// gains is _brxerror_logic "Assertion 'values.size() == 6'" before anything
// changes.
void chroma_implementation(image::_internal_image& image, _task_controller& ctl,
                           const std::vector<float>& gains,
                           const image::_raster_channel<float>* mask);

}  // namespace vov::transformation
