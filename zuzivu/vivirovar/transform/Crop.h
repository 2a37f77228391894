#pragma once
// Cropping:
//
//   "crop"  left (0), right (-1), bottom (-1), top (0)
//           keeps left <= x < right, top <= y < bottom; a negative left or
//           top means 0, a negative right the width, a negative bottom the
//           height. An area outside the image or empty is refused with
//           "Invalid crop area"; the whole image is no change.
//
// Geometry is never masked.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _crop : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "crop";
    static constexpr const char* m_desc =
        "Image cropping transformation, left <= x < right, top <= y < bottom";
    static constexpr configuration::_int_param m_left{
        "left", "Left bound of crop area, if negative 0 is assumed", 0};
    static constexpr configuration::_int_param m_right{
        "right", "Right bound of crop area, if negative width is assumed", -1};
    static constexpr configuration::_int_param m_bottom{
        "bottom", "Bottom bound of crop area, if negative height is assumed", -1};
    static constexpr configuration::_int_param m_top{
        "top", "Top bound of crop area, if negative 0 is assumed", 0};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
