#pragma once
// Pipettes: a whole image corrected from one sampled pixel, whose Vav colour
// (linear brightness B and chromaticity e, f) the caller passes.
//
//   "white-pipette"  B (1), e (0), f (0), Bmon (1.4163719)
//                    exposure so that brightness B becomes Bmon, the
//                    monitor's brightest white
//   "gray-pipette"   B (1), e (0), f (0), Bmon (1.4163719), scale (0.18)
//                    exposure so that B becomes scale * Bmon
//   "black-pipette"  B (0), e (0), f (0)
//                    white taken from every pixel: 70% of the sample's D
//
// B, Bmon and scale must be above 0 (_brxerror_logic "Assertion 'B > 0.0f'"
// and the like, before anything changes); e and f only matter to the black
// pipette. An exposure factor within 2^-23 of 1 changes nothing. Each also
// reads an optional "mask" (vivirovar/transformbase/transform_mask.h). The
// algorithms are in vivirovar/transform/impl/bleaching.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _whitepipette : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "white-pipette";
    static constexpr const char* m_desc =
        "White pipette - adjust brightness of the given pixel to monitor maximum";
    static constexpr configuration::_float_param m_B{"B", "B coordinate of pixel's Vav color", 1.f};
    static constexpr configuration::_float_param m_e{"e", "e coordinate of pixel's Vav color", 0.f};
    static constexpr configuration::_float_param m_f{"f", "f coordinate of pixel's Vav color", 0.f};
    static constexpr configuration::_float_param m_Bmon{
        "Bmon", "B coordinate of monitor most bright white", 1.4163719f};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _graypipette : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "gray-pipette";
    static constexpr const char* m_desc =
        "Gray pipette - adjust brightness of the given pixel to scale * monitor maximum";
    static constexpr configuration::_float_param m_B{"B", "B coordinate of pixel's Vav color", 1.f};
    static constexpr configuration::_float_param m_e{"e", "e coordinate of pixel's Vav color", 0.f};
    static constexpr configuration::_float_param m_f{"f", "f coordinate of pixel's Vav color", 0.f};
    static constexpr configuration::_float_param m_Bmon{
        "Bmon", "B coordinate of monitor most bright white", 1.4163719f};
    static constexpr configuration::_float_param m_scale{
        "scale", "scale of specified color. E.g to specify 18% gray set 0.18", 0.18f};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _blackpipette : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "black-pipette";
    static constexpr const char* m_desc =
        "Black pipette - adjust whiteness of the given pixel to minimum";
    static constexpr configuration::_float_param m_B{"B", "B coordinate of pixel's Vav color", 0.f};
    static constexpr configuration::_float_param m_e{"e", "e coordinate of pixel's Vav color", 0.f};
    static constexpr configuration::_float_param m_f{"f", "f coordinate of pixel's Vav color", 0.f};
    // The fraction of the sample's D taken from every pixel.
    static constexpr float m_power = 0.7f;

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
