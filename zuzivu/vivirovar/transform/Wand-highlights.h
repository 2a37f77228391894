#pragma once
// Automatic tone mapping by compressing highlights:
//
//   "wand-highlights"  Bavg (0.25494695)   the input brightness that becomes
//                                          mid-grey
//
// Every accepted call runs; no mask. The algorithm is in
// vivirovar/transform/impl/wand.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _wand_highlights : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "wand-highlights";
    static constexpr const char* m_desc =
        "Dynamic range (tone) mapping transformation via compress highlights contrast";
    static constexpr configuration::_float_param m_Bavg{
        "Bavg", "A Vav B brightness level to be adjusted as midtone (18% gray) (Bavg > 0)",
        0.25494695f, configuration::above(0.f, "wand-highlights Bavg should be positive")};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
