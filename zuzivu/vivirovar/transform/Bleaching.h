#pragma once
// Bleaching: white added to, or taken from, every pixel's D coordinate in
// linear DEF (brighter and paler, or darker and more saturated).
//
//   "bleaching-absolute"  white (0)   D + white
//   "bleaching-baverage"  white (0)   D + white percent of the mean linear
//                                     brightness
//   "bleaching-relative"  white (0)   D * 2^white
//
// A white within 2^-23 of 0 changes nothing (for "bleaching-relative" the
// algorithm decides). Each also reads an optional "mask"
// (vivirovar/transformbase/transform_mask.h). The algorithms are in
// vivirovar/transform/impl/bleaching.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _bleaching_absolute : public _transform_transform_itf,
                            public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "bleaching-absolute";
    static constexpr const char* m_desc = "Bleaching - add white to each color's D coordinate";
    static constexpr configuration::_float_param m_white{
        "white", "value of white (D65) addition to each color", 0.f};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _bleaching_baverage : public _transform_transform_itf,
                            public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "bleaching-baverage";
    static constexpr const char* m_desc = "Bleaching transformation";
    static constexpr configuration::_float_param m_white{
        "white", "addition in percent of average image brightness (-100..100)", 0.f,
        configuration::within(-100.f, 100.f, "bleaching-baverage white should be in range [-100,+100]")};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _bleaching_relative : public _transform_transform_itf,
                            public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "bleaching-relative";
    static constexpr const char* m_desc = "Bleaching transformation";
    static constexpr configuration::_float_param m_white{
        "white", "smthng like exposure compensation - DEF D channel multiplier in LOG2 scale",
        0.f};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
