#pragma once
// Shadow/highlight between two thresholds (second generation), by averaging
// filter:
//
//   "shadow-highlight2"   radius (20), shadow (1), highlight (1),
//                         shadow-threshold (0.4), highlight-threshold (0.4),
//                         lcntr-adj (1)                            Gaussian average
//   "2shadow-highlight2"  ... and sigma (3)                        advanced average
//   "3shadow-highlight2"  ... and maskthreshold (0.1), gridradius (10),
//                         sigma (3)                                fast advanced average
//
// Pixels whose local average lies between the thresholds keep it and get
// only the detail gain. Refusals as in vivirovar/transform/ShadowHighlight.h
// (the shared parameters' ranges, with this family's name in the texts),
// with the thresholds: shadow-threshold not below B0, highlight-threshold
// not below shadow-threshold.

#include "vivirovar/transform/ShadowHighlight.h"

namespace vov::transformation {

class _shadow_highlight2_base : public _transform_transform_itf,
                                public common_driver::_common_subdriver {
public:
    // The parameters both generations share, refused in this family's words.
    static constexpr configuration::_float_param m_radius =
        _shadow_highlight_base::m_radius.refused_as("Shadow/Highlight2 radius should be positive");
    static constexpr configuration::_float_param m_shadow =
        _shadow_highlight_base::m_shadow.refused_as("Shadow/Highlight2 shadow should be positive");
    static constexpr configuration::_float_param m_highlight =
        _shadow_highlight_base::m_highlight.refused_as(
            "Shadow/Highlight2 highlight should be positive");
    static constexpr configuration::_float_param m_lcntr_adj =
        _shadow_highlight_base::m_lcntr_adj.refused_as(
            "Shadow/Highlight2 lcntr-adj should be positive");
    static constexpr configuration::_float_param m_shadow_threshold{
        "shadow-threshold", "Shadows threshold, should be greater then image's B0", 0.4f};
    static constexpr configuration::_float_param m_highlight_threshold{
        "highlight-threshold",
        "Shadows threshold, should be greater or equal to shadow-threshold", 0.4f};

protected:
    bool should_do(const image::_internal_image& image,
                   const configuration::_config_params& params) const;
    // The schema: the common parameters, then the class's own.
    template <class... P>
    static configuration::_config_node fill_basic_parameters(const char* name, const char* desc,
                                                             const P&... own) {
        return transform_schema(name, desc, m_radius, m_shadow, m_highlight, m_shadow_threshold,
                                m_highlight_threshold, m_lcntr_adj, own...);
    }
};

class _shadow_highlight21 : public _shadow_highlight2_base {
public:
    static constexpr const char* m_name = "shadow-highlight2";
    static constexpr const char* m_desc = "Shadow/Highlight transformation (based on Gauss mask)";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _shadow_highlight22 : public _shadow_highlight2_base {
public:
    static constexpr const char* m_name = "2shadow-highlight2";
    static constexpr const char* m_desc =
        "Shadow/Highlight transformation (based on advanced mask)";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

class _shadow_highlight23 : public _shadow_highlight2_base {
public:
    static constexpr const char* m_name = "3shadow-highlight2";
    static constexpr const char* m_desc = "Shadow/Highlight transformation (based on fast mask)";

    void run(image::_internal_image& image, const configuration::_config_params& params,
             _task_controller& controller) const override;
    configuration::_config_node get_schema() const override;
};

}  // namespace vov::transformation
