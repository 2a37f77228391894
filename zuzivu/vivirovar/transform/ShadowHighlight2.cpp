#include "vivirovar/transform/ShadowHighlight2.h"

#include <cfloat>
#include <cmath>

#include "vivirovar/internal_image.h"
#include "vivirovar/transform/impl/shadow_highlight.h"
#include "vivirovar/transform/refusal.h"
#include "vivirovar/transformbase/transform_mask.h"

namespace vov::transformation {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/transform/ShadowHighlight2";

// The parameters both generations share, declared once with the first.
using common = _shadow_highlight_base;

}  // namespace

bool _shadow_highlight2_base::should_do(const image::_internal_image& image,
                                        const configuration::_config_params& params) const {
    const float radius = common::m_radius.get(params);
    const float shadow = common::m_shadow.get(params);
    const float highlight = common::m_highlight.get(params);
    VOV_REFUSE_UNLESS(radius > 0.f, "Shadow/Highlight2 radius should be positive");
    VOV_REFUSE_UNLESS(shadow > 0.f, "Shadow/Highlight2 shadow should be positive");
    VOV_REFUSE_UNLESS(highlight > 0.f, "Shadow/Highlight2 highlight should be positive");
    if (std::fabs(shadow - 1.f) <= FLT_MIN && std::fabs(highlight - 1.f) <= FLT_MIN) return false;
    const float shadow_threshold = m_shadow_threshold.get(params);
    const float highlight_threshold = m_highlight_threshold.get(params);
    VOV_REFUSE_UNLESS(image.get_B0() <= shadow_threshold,
                      "Shadow/Highlight2 can't be applied to this image (Midtone is too low)");
    VOV_REFUSE_UNLESS(highlight_threshold >= shadow_threshold,
                      "Shadow/Highlight2 highlihgt-threshold should be greater or equal to "
                      "shadow-threshold");
    VOV_REFUSE_UNLESS(common::m_lcntr_adj.get(params) > 0.f,
                      "Shadow/Highlight2 lcntr-adj should be positive");
    return true;
}

configuration::_config_node _shadow_highlight2_base::fill_basic_parameters(const char* name,
                                                                           const char* desc) const {
    return transform_schema(name, desc, common::m_radius, common::m_shadow, common::m_highlight,
                            m_shadow_threshold, m_highlight_threshold, common::m_lcntr_adj);
}

void _shadow_highlight21::run(image::_internal_image& image,
                              const configuration::_config_params& params,
                              _task_controller& controller) const {
    if (!should_do(image, params)) return;
    shl_implementation2(image, controller, common::m_radius.get(params),
                        common::m_shadow.get(params), common::m_highlight.get(params),
                        m_shadow_threshold.get(params), m_highlight_threshold.get(params),
                        common::m_lcntr_adj.get(params), get_mask(params, image));
}

configuration::_config_node _shadow_highlight21::get_schema() const {
    return fill_basic_parameters(m_name, m_desc);
}

void _shadow_highlight22::run(image::_internal_image& image,
                              const configuration::_config_params& params,
                              _task_controller& controller) const {
    const float sigma = _shadow_highlight2::m_sigma.get(params);
    VOV_REFUSE_UNLESS(!(sigma <= 0.f), "sigma should be positive");
    if (!should_do(image, params)) return;
    shl2_implementation2(image, controller, common::m_radius.get(params),
                         common::m_shadow.get(params), common::m_highlight.get(params),
                         m_shadow_threshold.get(params), m_highlight_threshold.get(params),
                         common::m_lcntr_adj.get(params), get_mask(params, image), sigma);
}

configuration::_config_node _shadow_highlight22::get_schema() const {
    auto node = fill_basic_parameters(m_name, m_desc);
    node.register_param(_shadow_highlight2::m_sigma, intl::_dgettext(G_TRANSFORM_DOMAIN));
    return node;
}

void _shadow_highlight23::run(image::_internal_image& image,
                              const configuration::_config_params& params,
                              _task_controller& controller) const {
    using fast = _shadow_highlight3;
    const float maskthreshold = fast::m_maskthreshold.get(params);
    const float gridradius = fast::m_gridradius.get(params);
    const float sigma = fast::m_sigma.get(params);
    VOV_REFUSE_UNLESS(!(maskthreshold < 0.f), "maskthreshold should be non-negative");
    VOV_REFUSE_UNLESS(!(gridradius <= 0.f), "gridradius should be positive");
    VOV_REFUSE_UNLESS(!(sigma <= 0.f), "sigma should be positive");
    if (!should_do(image, params)) return;
    shl3_implementation2(image, controller, common::m_radius.get(params),
                         common::m_shadow.get(params), common::m_highlight.get(params),
                         m_shadow_threshold.get(params), m_highlight_threshold.get(params),
                         common::m_lcntr_adj.get(params), maskthreshold, gridradius,
                         get_mask(params, image), sigma);
}

configuration::_config_node _shadow_highlight23::get_schema() const {
    using fast = _shadow_highlight3;
    auto node = fill_basic_parameters(m_name, m_desc);
    const intl::_dgettext tr(G_TRANSFORM_DOMAIN);
    node.register_param(fast::m_maskthreshold, tr);
    node.register_param(fast::m_gridradius, tr);
    node.register_param(fast::m_sigma, tr);
    return node;
}

}  // namespace vov::transformation
