/*
 * The null transformation: it only reports full progress, leaving image and parameters untouched.
 */
#include "vivirovar/transform/None.h"

namespace vov::transformation {

void _none::run(image::_internal_image&, const configuration::_config_params&,
                _task_controller& controller) const {
    controller.report_progress(1.f);
}

configuration::_config_node _none::get_schema() const { return transform_schema(m_name, m_desc); }

}  // namespace vov::transformation
