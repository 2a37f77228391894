#pragma once
// Shadow/highlight about one pivot brightness, by averaging filter:
//
//   "shadow-highlight"   radius (20), shadow (1), highlight (1),
//                        Binvariant (0.4), lcntr-adj (1)          Gaussian average
//   "2shadow-highlight"  ... and sigma (3)                         advanced average
//   "3shadow-highlight"  ... and maskthreshold (0.1), gridradius (10),
//                        sigma (3)                                 fast advanced average
//
// shadow and highlight both exactly 1 change nothing. Refusals, in order:
// the class's own parameters, radius, shadow, highlight (all positive), then
// (only when something would change) Binvariant not below the image's B0,
// lcntr-adj positive. An optional "mask" weighs the change. The algorithm is
// in vivirovar/transform/impl/shadow_highlight.h; the second generation, with
// two thresholds, in vivirovar/transform/ShadowHighlight2.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _shadow_highlight_base : public _transform_transform_itf,
                               public common_driver::_common_subdriver {
public:
    static constexpr configuration::_float_param m_radius{
        "radius", "Neighbourhood radius, pixels (radius > 0)", 20.f};
    static constexpr configuration::_float_param m_shadow{
        "shadow", "Brightness gain in shadows (any positive number)", 1.f};
    static constexpr configuration::_float_param m_highlight{
        "highlight", "Brightness fall in highlights (any positive number)", 1.f};
    static constexpr configuration::_float_param m_Binvariant{
        "Binvariant", "Invariant brightness, should be greater then image's B0", 0.4f};
    static constexpr configuration::_float_param m_lcntr_adj{
        "lcntr-adj",
        "Local Contrast (details recognition) adjustment, lcntr-adj=1 means keep local contrast",
        1.f};

protected:
    bool should_do(const image::_internal_image& image,
                   const configuration::_config_params& params) const;
    configuration::_config_node fill_basic_parameters(const char* name, const char* desc) const;
};

class _shadow_highlight : public _shadow_highlight_base {
public:
    static constexpr const char* m_name = "shadow-highlight";
    static constexpr const char* m_desc = "Shadow/Highlight transformation (based on Gauss mask)";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _shadow_highlight2 : public _shadow_highlight_base {
public:
    static constexpr const char* m_name = "2shadow-highlight";
    static constexpr const char* m_desc =
        "Shadow/Highlight transformation (based on advanced mask)";
    static constexpr configuration::_float_param m_sigma{
        "sigma",
        "Sigma for advanced average - more sigma, more neighbors influence upon average @ pixel",
        3.f};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _shadow_highlight3 : public _shadow_highlight_base {
public:
    static constexpr const char* m_name = "3shadow-highlight";
    static constexpr const char* m_desc = "Shadow/Highlight transformation (based on fast mask)";
    static constexpr configuration::_float_param m_maskthreshold{
        "maskthreshold", "threshold for using heavy calculation instead of interpolation", 0.1f};
    static constexpr configuration::_float_param m_gridradius{
        "gridradius", "Miniature characteristic radius", 10.f};
    static constexpr configuration::_float_param m_sigma{
        "sigma",
        "Sigma for fast advanced average - more sigma, more neighbors influence upon average @ "
        "pixel",
        3.f};

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
