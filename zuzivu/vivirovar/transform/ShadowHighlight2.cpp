/*
 * Runs the second-generation shadow/highlight variants, which work between a shadow and a
 * highlight threshold. The flow matches the first generation: own parameters are checked, then
 * should_do, then the implementation with the optional mask. Here should_do also tests the
 * thresholds against B0 and against each other. The advanced and fast variants borrow sigma,
 * maskthreshold and gridradius from _shadow_highlight2 and _shadow_highlight3, so those share
 * ranges, defaults and refusal texts with the first generation.
 */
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
// This file has its own site, so its refusals name this source rather than the first generation's.
constexpr auto kSite = refusal_site(kSource);

}  // namespace

bool _shadow_highlight2_base::should_do(const image::_internal_image& image,
                                        const configuration::_config_params& params) const {
    m_radius.checked(params, kSite);
    const float shadow = m_shadow.checked(params, kSite);
    const float highlight = m_highlight.checked(params, kSite);
    // This uses the same near-exact identity test as the first generation, so both gains at 1
    // change nothing, whatever the thresholds are.
    if (std::fabs(shadow - 1.f) <= FLT_MIN && std::fabs(highlight - 1.f) <= FLT_MIN) return false;
    // The thresholds are read without a range check; their only rules are the two refusals below.
    const float shadow_threshold = m_shadow_threshold.get(params);
    const float highlight_threshold = m_highlight_threshold.get(params);
    // B0 is tested before the order of the thresholds. With B0 0.5 and shadow-threshold 0.4, the
    // call is refused here, whatever highlight-threshold is.
    VOV_REFUSE_UNLESS(image.get_B0() <= shadow_threshold,
                      "Shadow/Highlight2 can't be applied to this image (Midtone is too low)");
    // Equal thresholds are accepted, so the defaults of 0.4 and 0.4 pass.
    VOV_REFUSE_UNLESS(highlight_threshold >= shadow_threshold,
                      "Shadow/Highlight2 highlihgt-threshold should be greater or equal to "
                      "shadow-threshold");
    // As in the first generation, lcntr-adj is refused only after every other check has passed.
    m_lcntr_adj.checked(params, kSite);
    return true;
}

void _shadow_highlight21::run(image::_internal_image& image,
                              const configuration::_config_params& params,
                              _task_controller& controller) const {
    if (!should_do(image, params)) return;
    shl_implementation2(image, controller, m_radius.get(params), m_shadow.get(params),
                        m_highlight.get(params),
                        m_shadow_threshold.get(params), m_highlight_threshold.get(params),
                        m_lcntr_adj.get(params), get_mask(params, image));
}

configuration::_config_node _shadow_highlight21::get_schema() const {
    return fill_basic_parameters(m_name, m_desc);
}

void _shadow_highlight22::run(image::_internal_image& image,
                              const configuration::_config_params& params,
                              _task_controller& controller) const {
    // Because sigma is borrowed from _shadow_highlight2, its range and refusal message are the
    // first generation's.
    const float sigma = _shadow_highlight2::m_sigma.checked(params, kSite);
    if (!should_do(image, params)) return;
    shl2_implementation2(image, controller, m_radius.get(params),
                         m_shadow.get(params), m_highlight.get(params),
                         m_shadow_threshold.get(params), m_highlight_threshold.get(params),
                         m_lcntr_adj.get(params), get_mask(params, image), sigma);
}

configuration::_config_node _shadow_highlight22::get_schema() const {
    return fill_basic_parameters(m_name, m_desc, _shadow_highlight2::m_sigma);
}

void _shadow_highlight23::run(image::_internal_image& image,
                              const configuration::_config_params& params,
                              _task_controller& controller) const {
    using fast = _shadow_highlight3;
    // The settings and sigma are checked before should_do, so they are refused even when nothing
    // would change.
    const auto settings = averaging_params::checked_fast(fast::m_maskthreshold, params, kSite);
    const float sigma = fast::m_sigma.checked(params, kSite);
    if (!should_do(image, params)) return;
    shl3_implementation2(image, controller, m_radius.get(params),
                         m_shadow.get(params), m_highlight.get(params),
                         m_shadow_threshold.get(params), m_highlight_threshold.get(params),
                         m_lcntr_adj.get(params), settings.maskthreshold, settings.gridradius,
                         get_mask(params, image), sigma);
}

configuration::_config_node _shadow_highlight23::get_schema() const {
    using fast = _shadow_highlight3;
    // The schema lists the borrowed declarations, so these names and defaults match
    // "3shadow-highlight".
    return fill_basic_parameters(m_name, m_desc, fast::m_maskthreshold, fast::m_gridradius,
                                 fast::m_sigma);
}

}  // namespace vov::transformation
