#pragma once
// Automatic tone mapping by shadows and highlights about the image's mean:
//
//   "wand-shl"   contrast (1000), Bmax (1.416372)       Gaussian mask
//   "2wand-shl"  as "wand-shl"                          advanced mask
//   "3wand-shl"  ... and maskthreshold (0.1), gridradius (10)
//                                                       fast advanced mask
//
// The parameters are those of vivirovar/transform/Wand-contrast.h (declared
// there once); the refusals name "wand-shl". Every accepted call runs; no
// mask. The algorithms are in vivirovar/transform/impl/wand.h.

#include "vivirovar/transform/Wand-contrast.h"

namespace vov::transformation {

class _wand_shl_base : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr configuration::_float_param m_contrast =
        _wand_contrast_base::m_contrast.refused_as("wand-shl contrast should be >= 175");
    static constexpr configuration::_float_param m_Bmax =
        _wand_contrast_base::m_Bmax.refused_as("wand-shl Bmax should be positive");

protected:
    void read_common(const configuration::_config_params& params, float& contrast,
                     float& Bmax) const;
};

class _wand_shl : public _wand_shl_base {
public:
    static constexpr const char* m_name = "wand-shl";
    static constexpr const char* m_desc =
        "Tone mapping \"Shadow/Highlight\" transformation (based on Gauss mask)";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _wand_shl2 : public _wand_shl_base {
public:
    static constexpr const char* m_name = "2wand-shl";
    static constexpr const char* m_desc =
        "Tone mapping \"Shadow/Highlight\" transformation (based on advanved mask)";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _wand_shl3 : public _wand_shl_base {
public:
    static constexpr const char* m_name = "3wand-shl";
    static constexpr const char* m_desc =
        "Tone mapping \"Shadow/Highlight\" transformation (based on fast mask)";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
