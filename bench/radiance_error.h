#pragma once
// The scene of the HDR merge benchmarks, and how closely a merged result
// follows it up to one overall scale: the median and 90th percentile of
// |r / s - 1| over the given ratios r of merged sample to true radiance, s
// being their median, reported as the counters "median_err" and "p90_err".
// A ratio that is not finite counts as a huge error.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace vov_bench {

// The radiance of width x height pixels (three samples each): falling over
// `stops` stops from the left edge to the right one, textured by up to 15 %,
// coloured 1 : 0.7 : 0.45.
inline std::vector<float> bracket_radiance(int width, int height, float stops) {
    std::vector<float> radiance(std::size_t(width) * std::size_t(height) * 3);
    tbb::parallel_for(tbb::blocked_range<int>(0, height), [&](const tbb::blocked_range<int>& rows) {
        for (int y = rows.begin(); y != rows.end(); ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned hash = unsigned(x * 7919u + y * 104729u) * 2654435761u >> 22;
                const float r = std::exp2(-stops * float(x) / float(width - 1)) *
                                (0.85f + 0.15f * float(hash) / 1024.f);
                float* p = &radiance[(std::size_t(y) * width + x) * 3];
                p[0] = r, p[1] = 0.7f * r, p[2] = 0.45f * r;
            }
    });
    return radiance;
}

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
