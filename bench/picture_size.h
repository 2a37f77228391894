#pragma once
// The size of the benchmarks' pictures: 24 megapixels, 6000 x 4000, the
// frame of a current camera.

#include <cstdint>

namespace vov_bench {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr std::int64_t kPixels = std::int64_t(kWidth) * kHeight;

}  // namespace vov_bench
