#pragma once
// "none": the transformation that changes nothing. It reports progress 1
// once, reads no parameter and leaves the image as it was.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _none : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "none";
    static constexpr const char* m_desc = "null transformation";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
