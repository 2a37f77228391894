#pragma once
// How closely a merged HDR result follows the scene it was made from, up to
// one overall scale: the median and 90th percentile of |r / s - 1| over the
// given ratios r of merged sample to true radiance, s being their median,
// reported as the counters "median_err" and "p90_err". A ratio that is not
// finite counts as a huge error.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

namespace vov_bench {

inline void report_radiance_error(benchmark::State& state, std::vector<float> ratio) {
    if (ratio.empty()) return;
    std::vector<float> sorted(ratio);
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const float scale = sorted[sorted.size() / 2];
    for (float& r : ratio) r = std::isfinite(r) ? std::fabs(r / scale - 1.f) : 1e30f;
    const auto at = [&](double q) {
        auto it = ratio.begin() + std::ptrdiff_t(q * double(ratio.size() - 1));
        std::nth_element(ratio.begin(), it, ratio.end());
        return *it;
    };
    state.counters["median_err"] = at(0.5);
    state.counters["p90_err"] = at(0.9);
}

}  // namespace vov_bench
