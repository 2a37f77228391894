#pragma once
// Automatic tone mapping by a global gamma and local contrast:
//
//   "wand-contrast"   contrast (1000), Bmax (1.416372)     Gaussian local contrast
//   "2wand-contrast"  as "wand-contrast"                   advanced local contrast
//   "3wand-contrast"  ... and maskthreshold (0.1), gridradius (10)
//                                                          fast advanced local contrast
//
// contrast is the ratio the monitor shows (at least 175), Bmax its white
// (positive). Every accepted call runs; no mask. The algorithms are in
// vivirovar/transform/impl/wand.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _wand_contrast_base : public _transform_transform_itf,
                            public common_driver::_common_subdriver {
public:
    static constexpr configuration::_float_param m_contrast{
        "contrast",
        "Desired contrast ratio, i.e. 300 for monitor w/contrast 300:1 (contrast >= 175)", 1000.f};
    static constexpr configuration::_float_param m_Bmax{
        "Bmax", "Max Vav B monitor brightness (Bmax > 0)", 1.416372f};
    // The fast advanced average's settings of the "3" variants.
    static constexpr configuration::_float_param m_maskthreshold{
        "maskthreshold", "threshold for using heavy calculation instead of interpolation", 0.1f};
    static constexpr configuration::_float_param m_gridradius{
        "gridradius", "Miniature characteristic radius", 10.f};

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

// Reads maskthreshold and gridradius of a "3" variant, refused with the
// where text of source (NaN passes both checks).
void read_fast_average_settings(const configuration::_config_params& params, const char* source,
                                float& maskthreshold, float& gridradius);

}  // namespace vov::transformation
