/*
 * Pipette corrections from a sampled colour. The white and gray pipettes scale brightness by a
 * factor from the sample's B and the monitor white Bmon, skipping the work when that factor is 1,
 * while the black pipette derives a factor from the sample's D and always runs; all three pass the
 * optional mask to the bleaching algorithms.
 */
#include "vivirovar/transform/Pipette.h"

#include <cfloat>
#include <cmath>

#include "vivirovar/color.h"
#include "vivirovar/transform/impl/bleaching.h"
#include "vivirovar/transformbase/transform_mask.h"
#include "zuzivu/throwif.h"

namespace vov::transformation {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/transform/Pipette";
}  // namespace

void _whitepipette::run(image::_internal_image& image,
                        const configuration::_config_params& params,
                        _task_controller& controller) const {
    // e and f are read for the record; brightness alone decides.
    const float B = m_B.get(params);
    static_cast<void>(m_e.get(params));
    static_cast<void>(m_f.get(params));
    const float Bmon = m_Bmon.get(params);
    VOV_ASSERT(B > 0.0f);
    VOV_ASSERT(Bmon > 0.0f);
    // The sample's brightness is scaled to the monitor white: B 0.7 with Bmon 1.4 gives a = 2.
    const float a = Bmon / B;
    // A factor within FLT_EPSILON of 1 would change nothing, so the image is left alone.
    if (std::fabs(a - 1.f) > FLT_EPSILON)
        whitepipette_implementation(image, controller, a, get_mask(params, image));
}

configuration::_config_node _whitepipette::get_schema() const {
    return transform_schema(m_name, m_desc, m_B, m_e, m_f, m_Bmon);
}

void _graypipette::run(image::_internal_image& image, const configuration::_config_params& params,
                       _task_controller& controller) const {
    const float B = m_B.get(params);
    static_cast<void>(m_e.get(params));
    static_cast<void>(m_f.get(params));
    const float Bmon = m_Bmon.get(params);
    // scale sets the target brightness as a share of the monitor white.
    const float scale = m_scale.get(params);
    VOV_ASSERT(B > 0.0f);
    VOV_ASSERT(Bmon > 0.0f);
    VOV_ASSERT(scale > 0.0f);
    // For example scale 0.5, Bmon 1.4 and B 0.7 give a = 1, so nothing runs; the gray pipette
    // shares the white pipette's algorithm and differs only in this factor.
    const float a = scale * (Bmon / B);
    if (std::fabs(a - 1.f) > FLT_EPSILON)
        whitepipette_implementation(image, controller, a, get_mask(params, image));
}

configuration::_config_node _graypipette::get_schema() const {
    return transform_schema(m_name, m_desc, m_B, m_e, m_f, m_Bmon, m_scale);
}

void _blackpipette::run(image::_internal_image& image, const configuration::_config_params& params,
                        _task_controller& controller) const {
    const float B = m_B.get(params);
    const float e = m_e.get(params);
    const float f = m_f.get(params);
    VOV_ASSERT(B > 0.0f);
    // The sample's D: B * sqrt(1 - e^2 - f^2), 0 beyond the unit circle.
    const color::_DEF sample(color::_Vav(B, e, f), -1.f);
    // For example B 0.1, e 0.6, f 0 give D 0.08, and a is m_power times that; unlike the other
    // pipettes there is no skip for any value of a.
    const float a = m_power * sample.values[0];
    blackpipette_implementation(image, controller, a, get_mask(params, image));
}

configuration::_config_node _blackpipette::get_schema() const {
    // m_power is not in the schema, so it cannot be set through parameters.
    return transform_schema(m_name, m_desc, m_B, m_e, m_f);
}

}  // namespace vov::transformation
