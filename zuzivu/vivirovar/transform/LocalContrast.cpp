/*
 * Three local contrast variants sharing radius, gamma and threshold. Each run first checks its own
 * parameters, then should_do checks the common ones and says whether gamma changes anything; only
 * then are the values read again and passed with the mask to the matching algorithm. Checking
 * before the early return means a bad value is refused even when gamma 1 would skip the work.
 */
#include "vivirovar/transform/LocalContrast.h"

#include <cmath>

#include "vivirovar/transform/impl/local_contrast.h"
#include "vivirovar/transform/refusal.h"
#include "vivirovar/transformbase/transform_mask.h"

namespace vov::transformation {

namespace {
constexpr auto kSite = refusal_site("zuzivu/vivirovar/transform/LocalContrast");
}  // namespace

// The values are checked in the order radius, gamma, threshold, so the first bad one is the one
// refused.
bool _local_contrast_base::should_do(const configuration::_config_params& params) const {
    m_radius.checked(params, kSite);
    const float gamma = m_gamma.checked(params, kSite);
    m_threshold.checked(params, kSite);
    // The constant is 2^-23: gamma 1.0000001f, exactly 1 + 2^-23, gives no change, while 1 + 2^-22
    // does; the double conversion keeps the difference exact.
    return std::fabs(double(gamma) - 1.0) > 1.1920928955078125e-7;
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
    // sigma is checked before should_do, so its refusal comes before those of the common
    // parameters.
    const float sigma = m_sigma.checked(params, kSite);
    if (!should_do(params)) return;
    local_contrast2_implementation(image, controller, m_radius.get(params), m_gamma.get(params),
                                   m_threshold.get(params), get_mask(params, image), sigma);
}

configuration::_config_node _local_contrast2::get_schema() const {
    return fill_basic_parameters(m_name, m_desc, m_sigma);
}

void _local_contrast3::run(image::_internal_image& image,
                           const configuration::_config_params& params,
                           _task_controller& controller) const {
    // Checked first of all; the result carries both the mask threshold and the grid radius handed
    // on below.
    const auto fast = averaging_params::checked_fast(m_maskthreshold, params, kSite);
    const float sigma = m_sigma.checked(params, kSite);
    if (!should_do(params)) return;
    local_contrast3_implementation(image, controller, m_radius.get(params), m_gamma.get(params),
                                   m_threshold.get(params), fast.maskthreshold, fast.gridradius,
                                   get_mask(params, image), sigma);
}

configuration::_config_node _local_contrast3::get_schema() const {
    return fill_basic_parameters(m_name, m_desc, m_maskthreshold, m_gridradius, m_sigma);
}

}  // namespace vov::transformation
