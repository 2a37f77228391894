#pragma once
// Global tone transformations: exposure, contrast and toning.
//
//   "brightness"  EV (0)              linear brightness times 2^EV
//   "contrast"    gamma (1), Binvariant (0.4)
//                                     B'' = Binvariant * (B / Binvariant)^gamma
//   "toning"      e (0), f (0)        every pixel takes the chromaticity (e, f),
//                                     limited to the human gamut at its hue
//
// Each also reads an optional "mask" (vivirovar/transformbase/transform_mask.h)
// and calls its algorithm in vivirovar/transform/impl/contrast.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _brightness : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "brightness";
    static constexpr const char* m_desc =
        "Brightness transformation, a software exposure compensation";
    static constexpr configuration::_float_param m_EV{"EV", "Exposure compensation in EV", 0.f};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _contrast : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "contrast";
    static constexpr const char* m_desc = "Global contrast (gamma) transformation";
    static constexpr configuration::_float_param m_gamma{
        "gamma", "Gamma correction value (any positive value)", 1.f,
        configuration::above(0.f, "contrast gamma should be positive")};
    static constexpr configuration::_float_param m_Binvariant{
        "Binvariant",
        "Invariant brightness (an average client reproduction device brightness), positive "
        "number",
        0.4f, configuration::above(0.f, "contrast Binvariant should be positive")};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _toning : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "toning";
    static constexpr const char* m_desc = "Toning (tone) transformation";
    static constexpr configuration::_float_param m_e{
        "e", "chromatic Vav e color tone coordinate", 0.f};
    static constexpr configuration::_float_param m_f{
        "f", "chromatic Vav f color tone coordinate", 0.f};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
