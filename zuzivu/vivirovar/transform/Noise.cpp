#include "vivirovar/transform/Noise.h"

#include <cfloat>

#include "vivirovar/transform/impl/noise.h"
#include "vivirovar/transform/refusal.h"
#include "vivirovar/transformbase/transform_mask.h"

namespace vov::transformation {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/transform/Noise";

// Every parameter must be a normal positive number: written so that NaN fails.
bool normal_positive(float value) {
    return value > FLT_MIN;
}

}  // namespace

void _nr_brightness::run(image::_internal_image& image, const configuration::_config_params& params,
                         _task_controller& controller) const {
    const float radius = m_radius.get(params);
    const float sigma = m_sigma.get(params);
    VOV_REFUSE_UNLESS(normal_positive(radius), "nr-brightness radius should be positive");
    VOV_REFUSE_UNLESS(normal_positive(sigma), "nr-brightness sigma should be positive");
    nr_brightness_implementation(image, controller, radius, sigma, get_mask(params, image));
}

configuration::_config_node _nr_brightness::get_schema() const {
    return transform_schema(m_name, m_desc, m_radius, m_sigma);
}

void _nr_chromatic::run(image::_internal_image& image, const configuration::_config_params& params,
                        _task_controller& controller) const {
    const float radius = m_radius.get(params);
    const float sigma = m_sigma.get(params);
    VOV_REFUSE_UNLESS(normal_positive(radius), "nr-chromatic radius should be positive");
    VOV_REFUSE_UNLESS(normal_positive(sigma), "nr-chromatic sigma should be positive");
    nr_chromatic_implementation(image, controller, radius, sigma, get_mask(params, image));
}

configuration::_config_node _nr_chromatic::get_schema() const {
    return transform_schema(m_name, m_desc, m_radius, m_sigma);
}

void _nr_dark::run(image::_internal_image& image, const configuration::_config_params& params,
                   _task_controller& controller) const {
    const float Bmon = m_Bmon.get(params);
    const float threshold = m_threshold.get(params);
    VOV_REFUSE_UNLESS(normal_positive(Bmon), "nr-dark Bmon should be positive");
    VOV_REFUSE_UNLESS(normal_positive(threshold), "nr-dark threshold should be positive");
    // The limit is absolute linear brightness; "mask" is not read.
    nr_dark_implementation(image, controller, Bmon * threshold);
}

configuration::_config_node _nr_dark::get_schema() const {
    return transform_schema(m_name, m_desc, m_Bmon, m_threshold);
}

}  // namespace vov::transformation
