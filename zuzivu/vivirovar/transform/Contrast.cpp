/*
 * Three global tone transformations: each run reads its parameters, refuses bad ones where they
 * are checked, and hands the values with the optional mask to its algorithm. Contrast and toning
 * derive their values first: contrast skips the work when gamma is 1, and toning limits the
 * requested tone to the gamut boundary at its hue.
 */
#include "vivirovar/transform/Contrast.h"

#include <cfloat>
#include <cmath>

#include "vivirovar/color.h"
#include "vivirovar/transform/impl/contrast.h"
#include "vivirovar/transform/refusal.h"
#include "vivirovar/transformbase/transform_mask.h"
#include "zuzivu/throwif.h"

namespace vov::transformation {

namespace {

// Refusals from the checked parameters below are reported under this site.
constexpr auto kSite = refusal_site("zuzivu/vivirovar/transform/Contrast");

}  // namespace

void _brightness::run(image::_internal_image& image, const configuration::_config_params& params,
                      _task_controller& controller) const {
    // EV is only read, not checked, so any value, including 0 and negatives, reaches the
    // algorithm.
    const float EV = m_EV.get(params);
    brightness_implementation(image, controller, EV, get_mask(params, image));
}

configuration::_config_node _brightness::get_schema() const {
    return transform_schema(m_name, m_desc, m_EV);
}

void _contrast::run(image::_internal_image& image, const configuration::_config_params& params,
                    _task_controller& controller) const {
    // Both parameters are checked before the gamma test, so a non-positive Binvariant is refused
    // even when gamma 1 would change nothing.
    const float gamma = m_gamma.checked(params, kSite);
    const float Binvariant = m_Binvariant.checked(params, kSite);
    // A gamma within FLT_EPSILON of 1 leaves every pixel as it was, so the image is not touched.
    if (std::fabs(gamma - 1.f) <= FLT_EPSILON) return;
    contrast_impl(image, controller, gamma, Binvariant, get_mask(params, image));
}

configuration::_config_node _contrast::get_schema() const {
    return transform_schema(m_name, m_desc, m_gamma, m_Binvariant);
}

void _toning::run(image::_internal_image& image, const configuration::_config_params& params,
                  _task_controller& controller) const {
    // The tone, limited to the human gamut: chroma 1 is its boundary at the
    // tone's hue. Chromatic coordinates need no reference brightness.
    color::_ch ch(color::_ef(m_e.get(params), m_f.get(params)), -1.f);
    // Only chroma above 1 is cut: e.g. a tone at chroma 1.5 becomes chroma 1 at the same hue,
    // while chroma 0.4 stays as given.
    if (ch.values[0] > 1.f) ch.values[0] = 1.f;
    // Back to (e, f), now on or inside the boundary.
    const color::_ef tone(ch, -1.f);
    toning_implementation(image, controller, tone.values[0], tone.values[1],
                          get_mask(params, image));
}

configuration::_config_node _toning::get_schema() const {
    return transform_schema(m_name, m_desc, m_e, m_f);
}

}  // namespace vov::transformation
