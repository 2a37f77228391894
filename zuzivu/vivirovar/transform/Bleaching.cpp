/*
 * Runs the three bleaching transforms. Each reads its white and the optional mask from the
 * parameters and passes them to the matching algorithm. Each schema is built from its name,
 * description and white.
 */
#include "vivirovar/transform/Bleaching.h"

#include <cfloat>
#include <cmath>

#include "vivirovar/transform/impl/bleaching.h"
#include "vivirovar/transform/refusal.h"
#include "vivirovar/transformbase/transform_mask.h"

namespace vov::transformation {

namespace {
// The site named when a checked read refuses a value.
constexpr auto kSite = refusal_site("zuzivu/vivirovar/transform/Bleaching");
}  // namespace

void _bleaching_absolute::run(image::_internal_image& image,
                              const configuration::_config_params& params,
                              _task_controller& controller) const {
    const float white = m_white.get(params);
    const auto* mask = get_mask(params, image);
    // A white within FLT_EPSILON of zero skips the algorithm and leaves the image as it is; the
    // mask has already been read by then.
    if (std::fabs(white) > FLT_EPSILON)
        bleaching_add_implementation(image, controller, white, mask);
}

configuration::_config_node _bleaching_absolute::get_schema() const {
    return transform_schema(m_name, m_desc, m_white);
}

void _bleaching_baverage::run(image::_internal_image& image,
                              const configuration::_config_params& params,
                              _task_controller& controller) const {
    // Unlike the other two, this white is read with checked, against the range [-100, 100]
    // declared in the header, before the image is touched.
    const float white = m_white.checked(params, kSite);
    if (std::fabs(white) > FLT_EPSILON)
        bleaching_baverage_implementation(image, controller, white, get_mask(params, image));
}

configuration::_config_node _bleaching_baverage::get_schema() const {
    return transform_schema(m_name, m_desc, m_white);
}

void _bleaching_relative::run(image::_internal_image& image,
                              const configuration::_config_params& params,
                              _task_controller& controller) const {
    const float white = m_white.get(params);
    // There is no zero test here: a white of 0 means a factor of 2^0 = 1, and any shortcut is left
    // to the algorithm.
    bleaching_relative_implementation(image, controller, white, get_mask(params, image));
}

configuration::_config_node _bleaching_relative::get_schema() const {
    return transform_schema(m_name, m_desc, m_white);
}

}  // namespace vov::transformation
