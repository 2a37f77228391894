/*
 * Noise reduction: the two filters check radius then sigma and pass them with the optional mask to
 * their algorithms; the dark filter checks Bmon then threshold and passes only their product, the
 * absolute brightness limit.
 */
#include "vivirovar/transform/Noise.h"

#include "vivirovar/transform/impl/noise.h"
#include "vivirovar/transform/refusal.h"
#include "vivirovar/transformbase/transform_mask.h"

namespace vov::transformation {

namespace {
constexpr auto kSite = refusal_site("zuzivu/vivirovar/transform/Noise");
}  // namespace

void _nr_brightness::run(image::_internal_image& image, const configuration::_config_params& params,
                         _task_controller& controller) const {
    // Checked in this order, so a bad radius is refused before sigma is looked at.
    const float radius = m_radius.checked(params, kSite);
    const float sigma = m_sigma.checked(params, kSite);
    nr_brightness_implementation(image, controller, radius, sigma, get_mask(params, image));
}

configuration::_config_node _nr_brightness::get_schema() const {
    return transform_schema(m_name, m_desc, m_radius, m_sigma);
}

void _nr_chromatic::run(image::_internal_image& image, const configuration::_config_params& params,
                        _task_controller& controller) const {
    const float radius = m_radius.checked(params, kSite);
    const float sigma = m_sigma.checked(params, kSite);
    nr_chromatic_implementation(image, controller, radius, sigma, get_mask(params, image));
}

configuration::_config_node _nr_chromatic::get_schema() const {
    return transform_schema(m_name, m_desc, m_radius, m_sigma);
}

void _nr_dark::run(image::_internal_image& image, const configuration::_config_params& params,
                   _task_controller& controller) const {
    // With the defaults the limit is 1.4163719 * 0.0078125, about 0.01107.
    const float Bmon = m_Bmon.checked(params, kSite);
    const float threshold = m_threshold.checked(params, kSite);
    // The limit is absolute linear brightness; "mask" is not read.
    nr_dark_implementation(image, controller, Bmon * threshold);
}

configuration::_config_node _nr_dark::get_schema() const {
    return transform_schema(m_name, m_desc, m_Bmon, m_threshold);
}

}  // namespace vov::transformation
