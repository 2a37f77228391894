#pragma once
// White balance: the colour that should look white becomes the given white,
// and every colour pushed beyond human vision is clipped back onto its
// boundary afterwards.
//
//   "wb-bradford"  srce, srcf, dste, dstf (0 each)  Bradford adaptation in
//                                                   XYZ (brightness changes too)
//   "wb-locus"     srce, srcf, dste, dstf (0 each)  a turn of the colour
//                                                   directions (brightness stays)
//
// (srce, srcf) is the chromaticity to be made white, (dste, dstf) the white
// it becomes. Nothing happens, not even the clip, when the two differ by
// 2^-23 or less in both coordinates. No value is refused. Both read an
// optional "mask" (vivirovar/transformbase/transform_mask.h) for the balance;
// the clip that follows converts every pixel. The algorithms are in
// vivirovar/transform/impl/white-balance.h and impl/gamut.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

// The parameters both balances share.
struct _wb_params {
    static constexpr configuration::_float_param m_srce{
        "srce", "e coordinate of color to be made white", 0.f};
    static constexpr configuration::_float_param m_srcf{
        "srcf", "f coordinate of color to be made white", 0.f};
    static constexpr configuration::_float_param m_dste{"dste", "e coordinate of white color", 0.f};
    static constexpr configuration::_float_param m_dstf{"dstf", "f coordinate of white color", 0.f};
};

class _wb_bradford : public _transform_transform_itf,
                     public common_driver::_common_subdriver,
                     public _wb_params {
public:
    static constexpr const char* m_name = "wb-bradford";
    static constexpr const char* m_desc = "White balance using usual Bradford transform";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _wb_locus : public _transform_transform_itf,
                  public common_driver::_common_subdriver,
                  public _wb_params {
public:
    static constexpr const char* m_name = "wb-locus";
    static constexpr const char* m_desc = "White balance using usual Locus transform";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
