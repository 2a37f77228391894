#include "vivirovar/transform/LocalContrast.h"

#include <cmath>

#include "vivirovar/transform/impl/local_contrast.h"
#include "vivirovar/transform/refusal.h"
#include "vivirovar/transformbase/transform_mask.h"

namespace vov::transformation {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/transform/LocalContrast";
}  // namespace

bool _local_contrast_base::should_do(const configuration::_config_params& params) const {
    const float radius = m_radius.get(params);
    const float gamma = m_gamma.get(params);
    const float threshold = m_threshold.get(params);
    VOV_REFUSE_UNLESS(radius >= 0.f, "radius should be non-negative");
    VOV_REFUSE_UNLESS(gamma >= 0.f, "gamma should be non-negative");
    VOV_REFUSE_UNLESS(!(threshold < 0.f || threshold > 60.f), "threshold should be in range 0..60");
    return std::fabs(double(gamma) - 1.0) > 1.1920928955078125e-7;
}

configuration::_config_node _local_contrast_base::fill_basic_parameters(const char* name,
                                                                        const char* desc) const {
    return transform_schema(name, desc, m_radius, m_gamma, m_threshold);
}

void _local_contrast::run(image::_internal_image& image,
                          const configuration::_config_params& params,
                          _task_controller& controller) const {
    if (!should_do(params)) return;
    local_contrast_implementation(image, controller, m_radius.get(params), m_gamma.get(params),
                                  m_threshold.get(params), get_mask(params, image));
}

configuration::_config_node _local_contrast::get_schema() const {
    return fill_basic_parameters(m_name, m_desc);
}

void _local_contrast2::run(image::_internal_image& image,
                           const configuration::_config_params& params,
                           _task_controller& controller) const {
    const float sigma = m_sigma.get(params);
    VOV_REFUSE_UNLESS(!(sigma <= 0.f), "sigma should be positive");
    if (!should_do(params)) return;
    local_contrast2_implementation(image, controller, m_radius.get(params), m_gamma.get(params),
                                   m_threshold.get(params), get_mask(params, image), sigma);
}

configuration::_config_node _local_contrast2::get_schema() const {
    auto node = fill_basic_parameters(m_name, m_desc);
    const intl::_dgettext tr(G_TRANSFORM_DOMAIN);
    node.register_param(m_sigma, tr);
    return node;
}

void _local_contrast3::run(image::_internal_image& image,
                           const configuration::_config_params& params,
                           _task_controller& controller) const {
    const float maskthreshold = m_maskthreshold.get(params);
    const float gridradius = m_gridradius.get(params);
    const float sigma = m_sigma.get(params);
    VOV_REFUSE_UNLESS(!(maskthreshold < 0.f), "maskthreshold should be non-negative");
    VOV_REFUSE_UNLESS(!(gridradius <= 0.f), "gridradius should be positive");
    VOV_REFUSE_UNLESS(!(sigma <= 0.f), "sigma should be positive");
    if (!should_do(params)) return;
    local_contrast3_implementation(image, controller, m_radius.get(params), m_gamma.get(params),
                                   m_threshold.get(params), maskthreshold, gridradius,
                                   get_mask(params, image), sigma);
}

configuration::_config_node _local_contrast3::get_schema() const {
    auto node = fill_basic_parameters(m_name, m_desc);
    const intl::_dgettext tr(G_TRANSFORM_DOMAIN);
    node.register_param(m_maskthreshold, tr);
    node.register_param(m_gridradius, tr);
    node.register_param(m_sigma, tr);
    return node;
}

}  // namespace vov::transformation
