#pragma once
// Colours brought back inside a gamut, at their hue; brightness stays.
//
//   "gamut-clip"     (no parameters)  colours beyond human vision onto the
//                                     spectral locus
//   "gamut-mapping"  profile ("")     colours beyond a display gamut onto its
//                                     boundary: an ICC RGB profile file, or
//                                     sRGB when empty
//
// Both always convert the whole image (no mask). The profile must be a
// regular file below 64 MiB; otherwise, or when it cannot be read, the run
// refuses with "Can't open ICC profile"; an empty file gives "Empty ICC
// profile file" and bytes that are no profile "Incorrect ICC profile". The
// algorithms are in vivirovar/transform/impl/gamut.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _gamutclip : public _transform_transform_itf, public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "gamut-clip";
    static constexpr const char* m_desc = "Clip colors outside the human gamut to gamut boundary";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _gamutmapping : public _transform_transform_itf,
                      public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "gamut-mapping";
    static constexpr const char* m_desc = "Map colors outside the device gamut to gamut boundary";
    static constexpr configuration::_string_param m_profile{
        "profile", "ICC RGB display profile filename (sRGB if empty)", L""};
    // The largest profile file read.
    static constexpr long long m_profile_limit = 64ll << 20;

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
