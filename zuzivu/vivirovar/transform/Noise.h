#pragma once
// Noise reduction:
//
//   "nr-brightness"  radius (3), sigma (8)      edge-preserving smoothing of brightness
//   "nr-chromatic"   radius (3), sigma (8)      edge-preserving smoothing of colour
//   "nr-dark"        Bmon (1.41637), threshold (0.0078125)
//                                               pixels darker than Bmon * threshold
//                                               lose colour, the more the darker
//
// radius is in pixels, sigma in hundredths of the colour distance. Each
// range is its declaration's: every parameter is a normal positive number
// (kNormalPositive), the first checked before the second. The filters read an
// optional "mask" (vivirovar/transformbase/transform_mask.h); "nr-dark" reads
// none. The algorithms are in vivirovar/transform/impl/noise.h.

#include <cfloat>

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

// Above the smallest normal float: 0, negative and denormal values are
// refused.
inline constexpr float kNormalPositive = FLT_MIN;

class _nr_brightness : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "nr-brightness";
    static constexpr const char* m_desc = "Color noise reduction";
    static constexpr configuration::_float_param m_radius{
        "radius", "neigbourhoud radius, pixels, radius > 0", 3.f,
        configuration::above(kNormalPositive, "nr-brightness radius should be positive")};
    static constexpr configuration::_float_param m_sigma{
        "sigma", "color noise level, in MacAdam units, sigma > 0", 8.f,
        configuration::above(kNormalPositive, "nr-brightness sigma should be positive")};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _nr_chromatic : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "nr-chromatic";
    static constexpr const char* m_desc = _nr_brightness::m_desc;
    static constexpr configuration::_float_param m_radius =
        _nr_brightness::m_radius.refused_as("nr-chromatic radius should be positive");
    static constexpr configuration::_float_param m_sigma =
        _nr_brightness::m_sigma.refused_as("nr-chromatic sigma should be positive");

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _nr_dark : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "nr-dark";
    static constexpr const char* m_desc = "Color noise reduction in darks (decolorizing)";
    static constexpr configuration::_float_param m_Bmon{
        "Bmon", "B coordinate of monitor most bright white", 1.4163719f,
        configuration::above(kNormalPositive, "nr-dark Bmon should be positive")};
    static constexpr configuration::_float_param m_threshold{
        "threshold", "Threshold of decolorizing, relative to Bmon", 0.0078125f,
        configuration::above(kNormalPositive, "nr-dark threshold should be positive")};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
