#include "vivirovar/transform/Wand-shl.h"

#include "vivirovar/transform/impl/wand.h"
#include "vivirovar/transform/refusal.h"

namespace vov::transformation {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/transform/Wand-shl";

// The parameters, declared once with the contrast family.
using params_of = _wand_contrast_base;

}  // namespace

void _wand_shl_base::read_common(const configuration::_config_params& params, float& contrast,
                                 float& Bmax) const {
    contrast = params_of::m_contrast.get(params);
    Bmax = params_of::m_Bmax.get(params);
    VOV_REFUSE_UNLESS(contrast >= 175.f, "wand-shl contrast should be >= 175");
    VOV_REFUSE_UNLESS(Bmax > 0.f, "wand-shl Bmax should be positive");
}

void _wand_shl::run(image::_internal_image& image, const configuration::_config_params& params,
                    _task_controller& controller) const {
    float contrast, Bmax;
    read_common(params, contrast, Bmax);
    wand_shl_implementation(image, controller, contrast, Bmax);
}

configuration::_config_node _wand_shl::get_schema() const {
    return transform_schema(m_name, m_desc, params_of::m_contrast, params_of::m_Bmax);
}

void _wand_shl2::run(image::_internal_image& image, const configuration::_config_params& params,
                     _task_controller& controller) const {
    float contrast, Bmax;
    read_common(params, contrast, Bmax);
    wand_shl2_implementation(image, controller, contrast, Bmax);
}

configuration::_config_node _wand_shl2::get_schema() const {
    return transform_schema(m_name, m_desc, params_of::m_contrast, params_of::m_Bmax);
}

void _wand_shl3::run(image::_internal_image& image, const configuration::_config_params& params,
                     _task_controller& controller) const {
    float contrast, Bmax, maskthreshold, gridradius;
    read_common(params, contrast, Bmax);
    read_fast_average_settings(params, kSource, maskthreshold, gridradius);
    wand_shl3_implementation(image, controller, contrast, Bmax, maskthreshold, gridradius);
}

configuration::_config_node _wand_shl3::get_schema() const {
    return transform_schema(m_name, m_desc, params_of::m_contrast, params_of::m_Bmax,
                            params_of::m_maskthreshold, params_of::m_gridradius);
}

}  // namespace vov::transformation
