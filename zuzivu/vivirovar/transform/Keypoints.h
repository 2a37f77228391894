#pragma once
// "keypoints": a diagnostic that runs the multiscale wavelet analysis of
// plane b with amount 50 and prints its steps to standard output
// (vivirovar/transform/impl/keypoints.h). It has no parameters, reads no
// mask, and leaves the image as it was up to rounding.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _keypoints : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
