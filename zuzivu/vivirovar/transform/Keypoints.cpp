/*
 * The keypoints diagnostic: it ignores every parameter and runs the analysis with a fixed amount
 * of 50.
 */
#include "vivirovar/transform/Keypoints.h"

#include "vivirovar/transform/impl/keypoints.h"

namespace vov::transformation {

void _keypoints::run(image::_internal_image& image, const configuration::_config_params& /*none*/,
                     _task_controller& controller) const {
    keypoints_implementation(image, controller, 50);
}

configuration::_config_node _keypoints::get_schema() const {
    // Name and description are written here directly, and the schema lists no parameters.
    return transform_schema("keypoints", "keypoints pseudo-transformation");
}

}  // namespace vov::transformation
