#pragma once
// Local contrast, by averaging filter:
//
//   "local-contrast"   radius (0.5), gamma (1), threshold (0)      Gaussian average
//   "2local-contrast"  ... and sigma (1.07)                        advanced average
//   "3local-contrast"  ... and maskthreshold (0.1), gridradius (10),
//                      sigma (1.07)                                fast advanced average
//
// gamma 1 (within 2^-23) changes nothing. Each parameter's range is its
// declaration's; refusals, in order: the class's own parameters
// (maskthreshold, gridradius, sigma), then radius, gamma, threshold. The
// averages' parameters are those of vivirovar/transform/averaging_params.h.
// An optional "mask" weighs the change
// (vivirovar/transformbase/transform_mask.h). The algorithm is in
// vivirovar/transform/impl/local_contrast.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transform/averaging_params.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _local_contrast_base : public _transform_transform_itf,
                             public common_driver::_common_subdriver {
public:
    static constexpr configuration::_float_param m_radius{
        "radius", "Radius of sensitivity, pixels (radius >= 0)", 0.5f,
        configuration::at_least(0.f, "radius should be non-negative")};
    static constexpr configuration::_float_param m_gamma{
        "gamma", "Microcontrast increase/decrease gamma (0 <= gamma)", 1.f,
        configuration::at_least(0.f, "gamma should be non-negative")};
    static constexpr configuration::_float_param m_threshold{
        "threshold", "Do-not-modify threshold, use for noisy images (0 <= threshold <= 60)", 0.f,
        configuration::within(0.f, 60.f, "threshold should be in range 0..60")};

protected:
    // Refuses bad common values; true when the image would change.
    bool should_do(const configuration::_config_params& params) const;
    // The schema: the common parameters, then the class's own.
    template <class... P>
    static configuration::_config_node fill_basic_parameters(const char* name, const char* desc,
                                                             const P&... own) {
        return transform_schema(name, desc, m_radius, m_gamma, m_threshold, own...);
    }
};

class _local_contrast : public _local_contrast_base {
public:
    static constexpr const char* m_name = "local-contrast";
    static constexpr const char* m_desc = "Local Contrast using Gaussian average";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _local_contrast2 : public _local_contrast_base {
public:
    static constexpr const char* m_name = "2local-contrast";
    static constexpr const char* m_desc = "Local Contrast using advanced average";
    static constexpr configuration::_float_param m_sigma =
        averaging_params::sigma(averaging_params::kAdvancedSigmaText, 1.07f);

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _local_contrast3 : public _local_contrast_base {
public:
    static constexpr const char* m_name = "3local-contrast";
    static constexpr const char* m_desc = "Local Contrast using fast advanced average";
    static constexpr configuration::_float_param m_maskthreshold = averaging_params::maskthreshold(
        "Threshold for using heavy calculation instead of interpolation");
    static constexpr configuration::_float_param m_gridradius = averaging_params::kGridradius;
    static constexpr configuration::_float_param m_sigma =
        averaging_params::sigma(averaging_params::kFastSigmaText, 1.07f);

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
