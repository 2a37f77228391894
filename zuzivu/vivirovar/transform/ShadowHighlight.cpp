/*
 * Runs the three single-pivot shadow/highlight variants. Each run first checks its own parameters.
 * should_do then checks the shared ones and decides whether anything would change. Only then are
 * the values and the optional mask passed to the matching implementation. Every range refusal
 * names kSite, which is built from kSource.
 */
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
constexpr auto kSite = refusal_site(kSource);
}  // namespace

bool _shadow_highlight_base::should_do(const image::_internal_image& image,
                                       const configuration::_config_params& params) const {
    // radius is checked here only for its refusal; run reads the value again with get.
    m_radius.checked(params, kSite);
    const float shadow = m_shadow.checked(params, kSite);
    const float highlight = m_highlight.checked(params, kSite);
    // FLT_MIN is far below the float spacing near 1, which is 2^-23, so this amounts to exact
    // equality. A shadow of 1.0000001 is stored as 1 + 2^-23 and so counts as a change.
    if (std::fabs(shadow - 1.f) <= FLT_MIN && std::fabs(highlight - 1.f) <= FLT_MIN) return false;
    // Reached only when something would change. B0 0.5 with Binvariant 0.4 is refused, equal
    // values pass, and a NaN Binvariant is always refused.
    VOV_REFUSE_UNLESS(!(image.get_B0() > m_Binvariant.get(params)) &&
                          !std::isnan(m_Binvariant.get(params)),
                      "Shadow/Highlight can't be applied to this image (Midtone is too low)");
    // lcntr-adj is checked last, so every earlier refusal takes precedence over its own.
    m_lcntr_adj.checked(params, kSite);
    return true;
}

void _shadow_highlight::run(image::_internal_image& image,
                            const configuration::_config_params& params,
                            _task_controller& controller) const {
    if (!should_do(image, params)) return;
    // The mask is read only after should_do has accepted the call.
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
    // sigma is checked before should_do, so a bad sigma is refused even when shadow and highlight
    // are both 1.
    const float sigma = m_sigma.checked(params, kSite);
    if (!should_do(image, params)) return;
    shl2_implementation(image, controller, m_radius.get(params), m_shadow.get(params),
                        m_highlight.get(params), m_Binvariant.get(params),
                        m_lcntr_adj.get(params), get_mask(params, image), sigma);
}

configuration::_config_node _shadow_highlight2::get_schema() const {
    return fill_basic_parameters(m_name, m_desc, m_sigma);
}

void _shadow_highlight3::run(image::_internal_image& image,
                             const configuration::_config_params& params,
                             _task_controller& controller) const {
    // checked_fast returns the maskthreshold and gridradius settings together, and they are
    // checked ahead of sigma and the shared parameters.
    const auto fast = averaging_params::checked_fast(m_maskthreshold, params, kSite);
    const float sigma = m_sigma.checked(params, kSite);
    if (!should_do(image, params)) return;
    shl3_implementation(image, controller, m_radius.get(params), m_shadow.get(params),
                        m_highlight.get(params), m_Binvariant.get(params),
                        m_lcntr_adj.get(params), fast.maskthreshold, fast.gridradius,
                        get_mask(params, image), sigma);
}

configuration::_config_node _shadow_highlight3::get_schema() const {
    return fill_basic_parameters(m_name, m_desc, m_maskthreshold, m_gridradius, m_sigma);
}

}  // namespace vov::transformation
