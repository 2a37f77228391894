#include "vivirovar/transform/Wand-contrast.h"

#include "vivirovar/transform/impl/wand.h"
#include "vivirovar/transform/refusal.h"

namespace vov::transformation {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/transform/Wand-contrast";
}  // namespace

void _wand_contrast_base::read_common(const configuration::_config_params& params,
                                      float& contrast, float& Bmax) const {
    contrast = m_contrast.get(params);
    Bmax = m_Bmax.get(params);
    VOV_REFUSE_UNLESS(contrast >= 175.f, "wand-contrast contrast should be >= 175");
    VOV_REFUSE_UNLESS(Bmax > 0.f, "wand-contrast Bmax should be positive");
}

void read_fast_average_settings(const configuration::_config_params& params, const char* source,
                                float& maskthreshold, float& gridradius) {
    maskthreshold = _wand_contrast_base::m_maskthreshold.get(params);
    gridradius = _wand_contrast_base::m_gridradius.get(params);
    if (maskthreshold < 0.f) refuse(source, __LINE__, "maskthreshold should be non-negative");
    if (gridradius <= 0.f) refuse(source, __LINE__, "gridradius should be positive");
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
    float contrast, Bmax, maskthreshold, gridradius;
    read_common(params, contrast, Bmax);
    read_fast_average_settings(params, kSource, maskthreshold, gridradius);
    wand_contrast3_implementation(image, controller, contrast, Bmax, maskthreshold, gridradius);
}

configuration::_config_node _wand_contrast3::get_schema() const {
    return transform_schema(m_name, m_desc, m_contrast, m_Bmax, m_maskthreshold, m_gridradius);
}

}  // namespace vov::transformation
