/*
 * Runs the three shadow/highlight tone mappings, which differ only in the implementation they
 * call. Each run first reads contrast and Bmax through the shared read_common, then hands them to
 * its implementation. 3wand-shl also reads maskthreshold and gridradius. Each get_schema lists
 * exactly the parameters its run reads.
 */
#include "vivirovar/transform/Wand-shl.h"

#include "vivirovar/transform/impl/wand.h"
#include "vivirovar/transform/refusal.h"

namespace vov::transformation {

namespace {

constexpr auto kSite = refusal_site("zuzivu/vivirovar/transform/Wand-shl");

}  // namespace

// Shared by all three runs so that contrast and Bmax are checked with the wand-shl refusal texts
// under this file's site.
void _wand_shl_base::read_common(const configuration::_config_params& params, float& contrast,
                                 float& Bmax) const {
    contrast = m_contrast.checked(params, kSite);
    Bmax = m_Bmax.checked(params, kSite);
}

void _wand_shl::run(image::_internal_image& image, const configuration::_config_params& params,
                    _task_controller& controller) const {
    float contrast, Bmax;
    read_common(params, contrast, Bmax);
    wand_shl_implementation(image, controller, contrast, Bmax);
}

configuration::_config_node _wand_shl::get_schema() const {
    return transform_schema(m_name, m_desc, m_contrast, m_Bmax);
}

void _wand_shl2::run(image::_internal_image& image, const configuration::_config_params& params,
                     _task_controller& controller) const {
    float contrast, Bmax;
    read_common(params, contrast, Bmax);
    wand_shl2_implementation(image, controller, contrast, Bmax);
}

configuration::_config_node _wand_shl2::get_schema() const {
    return transform_schema(m_name, m_desc, m_contrast, m_Bmax);
}

void _wand_shl3::run(image::_internal_image& image, const configuration::_config_params& params,
                     _task_controller& controller) const {
    float contrast, Bmax;
    read_common(params, contrast, Bmax);
    // maskthreshold comes from _wand_contrast_base's declaration, gridradius from
    // averaging_params::kGridradius; checked_fast reads maskthreshold first and tags a refusal
    // with this line through its default caller_line.
    const auto fast =
        averaging_params::checked_fast(_wand_contrast_base::m_maskthreshold, params, kSite);
    wand_shl3_implementation(image, controller, contrast, Bmax, fast.maskthreshold,
                             fast.gridradius);
}

configuration::_config_node _wand_shl3::get_schema() const {
    // Four parameters here against two for the other variants, matching the two extra values run
    // reads.
    return transform_schema(m_name, m_desc, m_contrast, m_Bmax,
                            _wand_contrast_base::m_maskthreshold,
                            _wand_contrast_base::m_gridradius);
}

}  // namespace vov::transformation
