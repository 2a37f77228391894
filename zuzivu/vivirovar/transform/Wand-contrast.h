#pragma once
// Automatic tone mapping by a global gamma and local contrast:
//
//   "wand-contrast"   contrast (1000), Bmax (1.416372)     Gaussian local contrast
//   "2wand-contrast"  as "wand-contrast"                   advanced local contrast
//   "3wand-contrast"  ... and maskthreshold (0.1), gridradius (10)
//                                                          fast advanced local contrast
//
// contrast is the ratio the monitor shows, Bmax its white; each range is its
// declaration's, and the "3" variants' fast-average parameters are those of
// vivirovar/transform/averaging_params.h. Every accepted call runs; no mask. The algorithms are in
// vivirovar/transform/impl/wand.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transform/averaging_params.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _wand_contrast_base : public _transform_transform_itf,
                            public common_driver::_common_subdriver {
public:
    static constexpr configuration::_float_param m_contrast{
        "contrast",
        "Desired contrast ratio, i.e. 300 for monitor w/contrast 300:1 (contrast >= 175)", 1000.f,
        configuration::at_least(175.f, "wand-contrast contrast should be >= 175")};
    static constexpr configuration::_float_param m_Bmax{
        "Bmax", "Max Vav B monitor brightness (Bmax > 0)", 1.416372f,
        configuration::above(0.f, "wand-contrast Bmax should be positive")};
    // The fast advanced average's settings of the "3" variants.
    static constexpr configuration::_float_param m_maskthreshold =
        averaging_params::maskthreshold(averaging_params::kMaskthresholdText);
    static constexpr configuration::_float_param m_gridradius = averaging_params::kGridradius;

protected:
    // contrast and Bmax, refused as out of range with the family's messages.
    void read_common(const configuration::_config_params& params, float& contrast,
                     float& Bmax) const;
};

class _wand_contrast : public _wand_contrast_base {
public:
    static constexpr const char* m_name = "wand-contrast";
    static constexpr const char* m_desc =
        "Tone mapping \"Contrast (gamma)\" transformation, based on Gauss mask";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _wand_contrast2 : public _wand_contrast_base {
public:
    static constexpr const char* m_name = "2wand-contrast";
    static constexpr const char* m_desc =
        "Tone mapping \"Contrast (gamma)\" transformation, based on addvanced mask";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _wand_contrast3 : public _wand_contrast_base {
public:
    static constexpr const char* m_name = "3wand-contrast";
    static constexpr const char* m_desc =
        "Tone mapping \"Contrast (gamma)\" transformation, based on addvanced mask";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
