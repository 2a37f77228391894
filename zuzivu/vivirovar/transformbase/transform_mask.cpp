/*
 * Reads a transformation's optional mask from its parameters and strips mask entries from a set.
 * get_mask takes the raw pointer stored under the short key and checks its size against the image.
 * without_masks filters the keys through is_mask_key.
 */
#include "vivirovar/transformbase/transform_mask.h"

#include <string>

#include "vivirovar/internal_image.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/transformbase/transform_itf.h"
#include "zuzivu/throwif.h"

namespace vov::transformation {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/transformbase/transform_mask";

bool is_mask_key(const std::string& key) {
    static const std::string suffix = std::string(".") + G_MASK_KEY;
    // Matches "mask" and any key ending in ".mask" with something before the dot:
    // "brightness.mask" and "mask" match, while ".mask" and "unmask" do not.
    return key == G_MASK_KEY ||
           (key.size() > suffix.size() &&
            key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0);
}
}  // namespace

const image::_raster_channel<float>* get_mask(const configuration::_config_params& params,
                                              const image::_internal_image& image) {
    const auto* mask =
        static_cast<const image::_raster_channel<float>*>(params.get_pointer(G_MASK_KEY, nullptr));
    if (mask && (mask->width() != image.get_width() || mask->height() != image.get_height()))
        brxthrowif_impl<_brxerror_bad_argument>(
            kSource, __LINE__,
            intl::_dgettext(G_TRANSFORM_DOMAIN).tr("Mask size does not match image size"));
    return mask;
}

configuration::_config_params without_masks(const configuration::_config_params& params) {
    configuration::_config_params kept;
    for (const auto& [key, value] : params)
        if (!is_mask_key(key)) kept.emplace_hint(kept.end(), key, value);
    return kept;
}

}  // namespace vov::transformation
