#pragma once
// Helpers of the colour-management tests: one-channel curves built in a
// single expression.

#include <utility>
#include <vector>

#include "vivirovar/cmss/elem_mdcurves.h"

namespace vov::cmss::testing {

// y = (a x + b)^g + e for x >= d, y = c x + f below d; by default a pure
// power g.
inline _1dcurve parametric(float g, float a = 1, float b = 0, float e = 0, float c = 1,
                           float f = 0, float d = 0) {
    return _1dcurve::parametric(g, a, b, e, c, f, d);
}

// A table of values at equally spaced inputs from 0 to 1.
inline _1dcurve tabulated(std::vector<float> values) {
    return _1dcurve::tabulated(std::move(values));
}

}  // namespace vov::cmss::testing
