#pragma once
// A photograph-like 8-bit sRGB raster shared by the colour benchmarks:
// smooth gradients with a little noise, the same bytes on every run.

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

namespace vov_bench {

inline std::vector<unsigned char> synthetic_photo_srgb8(int width, int height) {
    std::vector<unsigned char> v(std::size_t(width) * std::size_t(height) * 3);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) {
                const int base = (x * (k + 2) / 47 + y * (3 - k) / 31) % 256;
                v[(std::size_t(y) * width + x) * 3 + k] =
                    static_cast<unsigned char>(std::clamp(base + noise(rng), 0, 255));
            }
    return v;
}

}  // namespace vov_bench
