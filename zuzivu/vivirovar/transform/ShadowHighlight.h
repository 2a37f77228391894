#pragma once
// Shadow/highlight about one pivot brightness, by averaging filter:
//
//   "shadow-highlight"   radius (20), shadow (1), highlight (1),
//                        Binvariant (0.4), lcntr-adj (1)          Gaussian average
//   "2shadow-highlight"  ... and sigma (3)                         advanced average
//   "3shadow-highlight"  ... and maskthreshold (0.1), gridradius (10),
//                        sigma (3)                                 fast advanced average
//
// shadow and highlight both exactly 1 change nothing. Each parameter's range
// is its declaration's; refusals, in order: the class's own parameters
// (those of vivirovar/transform/averaging_params.h), radius, shadow,
// highlight, then (only when something would change) Binvariant not below
// the image's B0, lcntr-adj. An optional "mask" weighs the change. The algorithm is
// in vivirovar/transform/impl/shadow_highlight.h; the second generation, with
// two thresholds, in vivirovar/transform/ShadowHighlight2.h.

#include "vivirovar/common_driver.h"
#include "vivirovar/transform/averaging_params.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace vov::transformation {

class _shadow_highlight_base : public _transform_transform_itf,
                               public common_driver::_common_subdriver {
public:
    static constexpr configuration::_float_param m_radius{
        "radius", "Neighbourhood radius, pixels (radius > 0)", 20.f,
        configuration::above(0.f, "Shadow/Highlight radius should be positive")};
    static constexpr configuration::_float_param m_shadow{
        "shadow", "Brightness gain in shadows (any positive number)", 1.f,
        configuration::above(0.f, "Shadow/Highlight shadow should be positive")};
    static constexpr configuration::_float_param m_highlight{
        "highlight", "Brightness fall in highlights (any positive number)", 1.f,
        configuration::above(0.f, "Shadow/Highlight highlight should be positive")};
    static constexpr configuration::_float_param m_Binvariant{
        "Binvariant", "Invariant brightness, should be greater then image's B0", 0.4f};
    static constexpr configuration::_float_param m_lcntr_adj{
        "lcntr-adj",
        "Local Contrast (details recognition) adjustment, lcntr-adj=1 means keep local contrast",
        1.f, configuration::above(0.f, "Shadow/Highlight lcntr-adj should be positive")};

protected:
    bool should_do(const image::_internal_image& image,
                   const configuration::_config_params& params) const;
    // The schema: the common parameters, then the class's own.
    template <class... P>
    static configuration::_config_node fill_basic_parameters(const char* name, const char* desc,
                                                             const P&... own) {
        return transform_schema(name, desc, m_radius, m_shadow, m_highlight, m_Binvariant,
                                m_lcntr_adj, own...);
    }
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
    static constexpr configuration::_float_param m_sigma =
        averaging_params::sigma(averaging_params::kAdvancedSigmaText, 3.f);

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _shadow_highlight3 : public _shadow_highlight_base {
public:
    static constexpr const char* m_name = "3shadow-highlight";
    static constexpr const char* m_desc = "Shadow/Highlight transformation (based on fast mask)";
    static constexpr configuration::_float_param m_maskthreshold =
        averaging_params::maskthreshold(averaging_params::kMaskthresholdText);
    static constexpr configuration::_float_param m_gridradius = averaging_params::kGridradius;
    static constexpr configuration::_float_param m_sigma =
        averaging_params::sigma(averaging_params::kFastSigmaText, 3.f);

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
