/*
 * Runs three tone-mapping variants. Each reads contrast and Bmax through read_common, which
 * refuses out-of-range values, and then always calls its implementation. There is no check for an
 * unchanged result and no mask. The fast variant also reads the fast-average settings before
 * running.
 */
#include "vivirovar/transform/Wand-contrast.h"

#include "vivirovar/transform/impl/wand.h"
#include "vivirovar/transform/refusal.h"

namespace vov::transformation {

namespace {
constexpr auto kSite = refusal_site("zuzivu/vivirovar/transform/Wand-contrast");
}  // namespace

void _wand_contrast_base::read_common(const configuration::_config_params& params,
                                      float& contrast, float& Bmax) const {
    // contrast is checked first, so when both values are bad the contrast refusal wins. A contrast
    // of 150 is refused and 175 is accepted.
    contrast = m_contrast.checked(params, kSite);
    // Bmax must be strictly positive, so a Bmax of 0 is refused.
    Bmax = m_Bmax.checked(params, kSite);
}

void _wand_contrast::run(image::_internal_image& image, const configuration::_config_params& params,
                         _task_controller& controller) const {
    float contrast, Bmax;
    read_common(params, contrast, Bmax);
    wand_contrast_implementation(image, controller, contrast, Bmax);
}

configuration::_config_node _wand_contrast::get_schema() const {
    return transform_schema(m_name, m_desc, m_contrast, m_Bmax);
}

void _wand_contrast2::run(image::_internal_image& image,
                          const configuration::_config_params& params,
                          _task_controller& controller) const {
    float contrast, Bmax;
    read_common(params, contrast, Bmax);
    wand_contrast2_implementation(image, controller, contrast, Bmax);
}

configuration::_config_node _wand_contrast2::get_schema() const {
    return transform_schema(m_name, m_desc, m_contrast, m_Bmax);
}

void _wand_contrast3::run(image::_internal_image& image,
                          const configuration::_config_params& params,
                          _task_controller& controller) const {
    float contrast, Bmax;
    read_common(params, contrast, Bmax);
    // The fast settings are checked only after contrast and Bmax pass, so their refusals come
    // last.
    const auto fast = averaging_params::checked_fast(m_maskthreshold, params, kSite);
    wand_contrast3_implementation(image, controller, contrast, Bmax, fast.maskthreshold,
                                  fast.gridradius);
}

configuration::_config_node _wand_contrast3::get_schema() const {
    // The schema lists the shared parameters first, then the fast-average settings, in the order
    // run checks them.
    return transform_schema(m_name, m_desc, m_contrast, m_Bmax, m_maskthreshold, m_gridradius);
}

}  // namespace vov::transformation
