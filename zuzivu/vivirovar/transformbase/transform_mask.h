#pragma once
// The optional weight plane of a transformation.
//
// A caller that wants an edit applied only in part passes a float plane of
// the image's size under the key "<transformation>.mask", as an address:
//
//   params.set_pointer("brightness.mask", &weights);   // a _raster_channel<float>
//
// Sample m of pixel (x, y), at y * width + x, weighs that pixel's change:
// as a rule 0 keeps the old value, 1 takes the new one, values between blend
// (each algorithm says exactly how). No mask means the change applies in full.
//
// An address is only meaningful inside the process that set it: parameter
// sets read from text (recipes, presets, batch lists) go through
// without_masks() before they reach the driver.

#include "vivirovar/config_params.h"
#include "zuzivu/channel.h"

namespace vov::image {
class _internal_image;
}

namespace vov::transformation {

// The short key a transformation reads its mask from.
inline constexpr const char* G_MASK_KEY = "mask";

// The plane under "mask", or null when the key is absent or not an address.
// A plane whose width or height differs from the image's is refused with
// _brxerror_bad_argument "Mask size does not match image size", before
// anything changes.
const image::_raster_channel<float>* get_mask(const configuration::_config_params& params,
                                              const image::_internal_image& image);

// The set without any "mask" entry, whatever transformation it is for
// ("mask" and every key ending in ".mask").
configuration::_config_params without_masks(const configuration::_config_params& params);

}  // namespace vov::transformation
