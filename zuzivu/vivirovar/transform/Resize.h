#pragma once
// Resampling to a new size:
//
//   "resize"  width (0), height (0)   pixels; 0 or less keeps that side.
//             Enlarging subdivides by three (area-preserving parabolas) and
//             then averages areas down to the exact size; reducing averages
//             areas. The work is done in linear light.
//
// Sizes too large for memory fail with std::bad_alloc before the image
// changes. Geometry is never masked.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _resize : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "resize";
    static constexpr const char* m_desc = "Resize transformation";
    static constexpr configuration::_int_param m_width{
        "width", "Width of new image in pixels, if non-positive current width is assumed", 0};
    static constexpr configuration::_int_param m_height{
        "height", "Height of new image in pixels, if non-positive current height is assumed", 0};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
