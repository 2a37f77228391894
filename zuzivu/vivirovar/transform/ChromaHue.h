#pragma once
// Colourfulness and hue, measured against the boundary of human vision;
// brightness stays.
//
//   "chroma"           gain (1)                  all colours stronger (> 1) or
//                                                weaker (< 1)
//   "color-equalizer"  gain0 .. gain5 (1 each)   the same by hue: red, yellow,
//                                                green, cyan, blue, magenta
//   "hue"              angle (0)                 every hue turned, in degrees
//
// Nothing changes for a gain within 2^-23 of 1 (for "color-equalizer": all
// six) or an angle that is a whole number of turns. Each also reads an
// optional "mask" (vivirovar/transformbase/transform_mask.h). The algorithms
// are in vivirovar/transform/impl/chroma-hue.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _chroma : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "chroma";
    static constexpr const char* m_desc = "Chroma transformation";
    static constexpr configuration::_float_param m_gain{
        "gain", "chroma gain (gain > 0)", 1.f,
        configuration::above(0.f, "chroma gain must be positive")};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _colorequalizer : public _transform_transform_itf,
                        public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "color-equalizer";
    static constexpr const char* m_desc = "Chroma transformation";
    // Gain i belongs to the hue 60 i degrees; its key is the pattern with i.
    static constexpr int m_gain_count = 6;
    static constexpr const char* m_gain_name = "gain{0}";
    static constexpr const char* m_gain_desc[m_gain_count] = {
        "gain of red (gain > 0)",  "gain of yellow (gain > 0)", "gain of green (gain > 0)",
        "gain of cyan (gain > 0)", "gain of blue (gain > 0)",   "gain of magenta (gain > 0)"};
    static constexpr float m_gain_default = 1.f;
    static constexpr configuration::_param_range<float> m_gain_range =
        configuration::above(0.f, "gain values must be positive");

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _hue : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "hue";
    static constexpr const char* m_desc = "Hue transformation";
    static constexpr configuration::_float_param m_angle{
        "angle", "angle of Hue rotation in degrees", 0.f};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
