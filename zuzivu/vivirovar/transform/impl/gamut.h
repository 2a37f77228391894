#pragma once
// Gamut clipping and gamut mapping: chromaticities too far from white are
// pulled straight towards white (0, 0), at the same hue, onto a boundary.
// Only planes e and f change; plane b and B0 stay bit for bit. Neither takes
// a mask.
//
//   gamut_clip_implementation(image, ctl);              // onto the spectral locus
//   std::unique_ptr<color::_colorspace> srgb(color::_colorspace_sRGB::create(true));
//   gamut_mapping_implementation(image, ctl, *srgb);    // into the sRGB gamut
//
// The clip's boundary is the human gamut (utils::locus::_locus_polar); the
// mapping's is measured from the target space: the edges of its device cube
// between pairs of full channels are converted through colour management
// (perceptual intent) and cut by 720 rays from white. A hue whose ray meets
// no edge has radius 0, so a one-channel (grey) target turns the image
// neutral. Both maps are tabulated on a chromaticity grid
// (vivirovar/transform/impl/grid.h): scale 768 for the clip, 200 for the
// mapping.

#include <vector>

#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"

namespace vov::transformation {

// Rays of the mapping's boundary table, one every half degree.
inline constexpr int G_GAMUT_STEPS = 720;

void gamut_clip_implementation(image::_internal_image& image, _task_controller& controller);

// The target stays the caller's. Errors of colour management (an unusable
// space or profile) come before any pixel changes.
void gamut_mapping_implementation(image::_internal_image& image, _task_controller& controller,
                                  const color::_colorspace& target);

// The boundary radius of the target's gamut on the rays at angles
// i * 2 pi / 720, i = 0 .. 719, plus entry 720 = entry 0 (721 entries): the
// outermost crossing of each ray with the sampled edges, 0 where none.
std::vector<float> gamut_boundary(const color::_colorspace& target);

}  // namespace vov::transformation
