#pragma once
// The edge-aware averages' own parameters, as the local-contrast,
// shadow/highlight and wand transformations pass them on
// (vivirovar/average.h): sigma (advanced and fast average), maskthreshold
// and gridradius (fast average). Each key, range and refusal is declared here
// once; a family picks the description and, for sigma, the default.
//
//   static constexpr auto m_sigma = averaging_params::sigma(averaging_params::kFastSigmaText, 3.f);
//
//   const auto fast = averaging_params::checked_fast(m_maskthreshold, params, kSite);
//   const float sigma = m_sigma.checked(params, kSite);


#include "vivirovar/config_node.h"

namespace vov::transformation::averaging_params {

inline constexpr const char* kAdvancedSigmaText =
    "Sigma for advanced average - more sigma, more neighbors influence upon average @ pixel";
inline constexpr const char* kFastSigmaText =
    "Sigma for fast advanced average - more sigma, more neighbors influence upon average @ pixel";
inline constexpr const char* kMaskthresholdText =
    "threshold for using heavy calculation instead of interpolation";

// More sigma, more neighbours count in a pixel's average.
constexpr configuration::_float_param sigma(const char* description, float default_value) {
    return {"sigma", description, default_value,
            configuration::above(0.f, "sigma should be positive")};
}

// Where a pixel is this close to its interpolated mean, the fast average
// interpolates instead of evaluating the window.
constexpr configuration::_float_param maskthreshold(const char* description) {
    return {"maskthreshold", description, 0.1f,
            configuration::at_least(0.f, "maskthreshold should be non-negative")};
}

// The radius of the fast average's miniature.
inline constexpr configuration::_float_param kGridradius{
    "gridradius", "Miniature characteristic radius", 10.f,
    configuration::above(0.f, "gridradius should be positive")};

struct _fast_values {
    float maskthreshold;
    float gridradius;
};

// The family's maskthreshold, then gridradius, each read and checked
// against its declaration; a refusal names site's source and the caller's
// line.
inline _fast_values checked_fast(const configuration::_float_param& maskthreshold,
                                 const configuration::_config_params& params,
                                 const configuration::_refusal_site& site,
                                 int caller_line = __builtin_LINE()) {
    const float m = maskthreshold.checked(params, site, caller_line);
    return {m, kGridradius.checked(params, site, caller_line)};
}

}  // namespace vov::transformation::averaging_params
