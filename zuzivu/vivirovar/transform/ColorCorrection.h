#pragma once
// "color-correction": up to five colours move, each from its chromaticity
// before to its chromaticity after, dragging their neighbourhoods along;
// white stays. Colours then beyond human vision are clipped back onto its
// boundary (always, also when nothing moves).
//
//   color-correction.e0, .f0    colour 0 before (0 each)
//   color-correction.e0n, .f0n  colour 0 after (0 each)
//   ... likewise for colours 1 to 4
//
// Only colours whose before and after differ are handed on, numbered anew
// from 0 in that order; a move too long for its neighbourhood is refused
// with "Point {0} movement is too big " and that new number, before the
// image is touched. Reads an optional "mask"
// (vivirovar/transformbase/transform_mask.h) for the moves; the clip converts
// every pixel. The algorithm is in vivirovar/transform/impl/color-correction.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _colorcorrection : public _transform_transform_itf,
                         public common_driver::_common_subdriver {
public:
    static constexpr const char* m_name = "color-correction";
    static constexpr const char* m_desc =
        "Correction of 5 colors. White color and gamut boundary are not touched";
    // Colour i's keys and descriptions are the patterns formatted with i.
    static constexpr int m_color_count = 5;
    static constexpr const char* m_ex_name = "e{0}";
    static constexpr const char* m_fx_name = "f{0}";
    static constexpr const char* m_exn_name = "e{0}n";
    static constexpr const char* m_fxn_name = "f{0}n";
    static constexpr const char* m_ex_desc = "e coordinate of color number {0} before correction";
    static constexpr const char* m_fx_desc = "f coordinate of color number {0} before correction";
    static constexpr const char* m_exn_desc = "e coordinate of color number {0} after correction";
    static constexpr const char* m_fxn_desc = "f coordinate of color number {0} after correction";
    static constexpr float m_ex_default = 0.f;
    static constexpr float m_fx_default = 0.f;
    static constexpr float m_exn_default = 0.f;
    static constexpr float m_fxn_default = 0.f;

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
