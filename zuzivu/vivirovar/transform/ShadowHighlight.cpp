#include "vivirovar/transform/ShadowHighlight.h"

#include <cfloat>
#include <cmath>

#include "vivirovar/internal_image.h"
#include "vivirovar/transform/impl/shadow_highlight.h"
#include "vivirovar/transform/refusal.h"
#include "vivirovar/transformbase/transform_mask.h"

namespace vov::transformation {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/transform/ShadowHighlight";
}  // namespace

bool _shadow_highlight_base::should_do(const image::_internal_image& image,
                                       const configuration::_config_params& params) const {
    const float radius = m_radius.get(params);
    const float shadow = m_shadow.get(params);
    const float highlight = m_highlight.get(params);
    VOV_REFUSE_UNLESS(radius > 0.f, "Shadow/Highlight radius should be positive");
    VOV_REFUSE_UNLESS(shadow > 0.f, "Shadow/Highlight shadow should be positive");
    VOV_REFUSE_UNLESS(highlight > 0.f, "Shadow/Highlight highlight should be positive");
    if (std::fabs(shadow - 1.f) <= FLT_MIN && std::fabs(highlight - 1.f) <= FLT_MIN) return false;
    VOV_REFUSE_UNLESS(!(image.get_B0() > m_Binvariant.get(params)) &&
                          !std::isnan(m_Binvariant.get(params)),
                      "Shadow/Highlight can't be applied to this image (Midtone is too low)");
    VOV_REFUSE_UNLESS(m_lcntr_adj.get(params) > 0.f, "Shadow/Highlight lcntr-adj should be positive");
    return true;
}

configuration::_config_node _shadow_highlight_base::fill_basic_parameters(const char* name,
                                                                          const char* desc) const {
    return transform_schema(name, desc, m_radius, m_shadow, m_highlight, m_Binvariant, m_lcntr_adj);
}

void _shadow_highlight::run(image::_internal_image& image,
                            const configuration::_config_params& params,
                            _task_controller& controller) const {
    if (!should_do(image, params)) return;
    shl_implementation(image, controller, m_radius.get(params), m_shadow.get(params),
                       m_highlight.get(params), m_Binvariant.get(params), m_lcntr_adj.get(params),
                       get_mask(params, image));
}

configuration::_config_node _shadow_highlight::get_schema() const {
    return fill_basic_parameters(m_name, m_desc);
}

void _shadow_highlight2::run(image::_internal_image& image,
                             const configuration::_config_params& params,
                             _task_controller& controller) const {
    const float sigma = m_sigma.get(params);
    VOV_REFUSE_UNLESS(!(sigma <= 0.f), "sigma should be positive");
    if (!should_do(image, params)) return;
    shl2_implementation(image, controller, m_radius.get(params), m_shadow.get(params),
                        m_highlight.get(params), m_Binvariant.get(params),
                        m_lcntr_adj.get(params), get_mask(params, image), sigma);
}

configuration::_config_node _shadow_highlight2::get_schema() const {
    auto node = fill_basic_parameters(m_name, m_desc);
    node.register_param(m_sigma, intl::_dgettext(G_TRANSFORM_DOMAIN));
    return node;
}

void _shadow_highlight3::run(image::_internal_image& image,
                             const configuration::_config_params& params,
                             _task_controller& controller) const {
    const float maskthreshold = m_maskthreshold.get(params);
    const float gridradius = m_gridradius.get(params);
    const float sigma = m_sigma.get(params);
    VOV_REFUSE_UNLESS(!(maskthreshold < 0.f), "maskthreshold should be non-negative");
    VOV_REFUSE_UNLESS(!(gridradius <= 0.f), "gridradius should be positive");
    VOV_REFUSE_UNLESS(!(sigma <= 0.f), "sigma should be positive");
    if (!should_do(image, params)) return;
    shl3_implementation(image, controller, m_radius.get(params), m_shadow.get(params),
                        m_highlight.get(params), m_Binvariant.get(params),
                        m_lcntr_adj.get(params), maskthreshold, gridradius,
                        get_mask(params, image), sigma);
}

configuration::_config_node _shadow_highlight3::get_schema() const {
    auto node = fill_basic_parameters(m_name, m_desc);
    const intl::_dgettext tr(G_TRANSFORM_DOMAIN);
    node.register_param(m_maskthreshold, tr);
    node.register_param(m_gridradius, tr);
    node.register_param(m_sigma, tr);
    return node;
}

}  // namespace vov::transformation
