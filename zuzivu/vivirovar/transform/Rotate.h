#pragma once
// Rotations:
//
//   "rotate"  angle (0)   degrees, positive counter-clockwise, onto the
//                         rotated bounding box (black corners); taken modulo
//                         360 into [-180, 180), so 270 turns like -90 and
//                         180 turns the picture upside down. Below 0.01
//                         degree nothing changes.
//   "rotcw"               a quarter turn clockwise (no parameters)
//   "rotccw"              a quarter turn counter-clockwise (no parameters)
//
// Geometry is never masked.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _rotate_arbitrary : public _transform_transform_itf,
                          public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "rotate";
    static constexpr const char* m_desc = "Arbitrary image rotation by given angle";
    static constexpr configuration::_float_param m_angle{
        "angle", "Angle of rotation (degrees). Negative value corresponds clockwise rotation", 0.f};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _rotate_cw : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "rotcw";
    static constexpr const char* m_desc = "Rotate clockwise, -90 degrees rotation";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _rotate_ccw : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "rotccw";
    static constexpr const char* m_desc = "Rotate counter clockwise, +90 degrees rotation";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
