#pragma once
// The benchmarks' 24-megapixel HDR scene as an internal image: a radiance
// map over about eight decades (deep shadows to light sources) with texture
// at several scales and coloured regions. Made once, on every thread.

#include <tbb/parallel_for.h>

#include <cmath>
#include <cstddef>
#include <memory>

#include "picture_size.h"
#include "vivirovar/color.h"
#include "vivirovar/internal_image.h"
#include "zuzivu/threads.h"

namespace vov_bench {

using vov::image::_internal_image;
using vov::image::_internal_image_meta;

inline float hash(unsigned x, unsigned y) {
    unsigned h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h >> 8) / float(1u << 24);
}

// The reference brightness: the linear part of b ends here, in the deep
// shadows, where the scene's darkest values lie.
constexpr float kB0 = 0.001f;

// The scene as an internal image (b = B / B0 up to B0, ln(B / B0) + 1
// above), within the range of half floats.
inline const _internal_image& scene() {
    static const auto image = [] {
        vov::threads::init();
        vov::color::color_init();
        auto img =
            std::make_unique<_internal_image>(new _internal_image_meta(kWidth, kHeight, kB0));
        float* b = img->channelb().data();
        float* e = img->channele().data();
        float* f = img->channelf().data();
        tbb::parallel_for(0, kHeight, [&](int y) {
            for (int x = 0; x < kWidth; ++x) {
                const float u = float(x) / kWidth, v = float(y) / kHeight;
                // Log radiance: sky gradient, a shadowed band, light sources,
                // textures at several scales.
                float L =
                    2.0f * (1.0f - v) - 3.0f * std::exp(-std::pow((v - 0.7f) * 6.0f, 2.0f)) +
                    6.0f * std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.2f) * (v - 0.2f)) * 400.0f) +
                    0.6f * std::sin(u * 40.0f) * std::sin(v * 33.0f) +
                    0.25f * std::sin(float(x) * 0.37f + std::sin(float(y) * 0.11f) * 3.0f) +
                    0.15f * (hash(unsigned(x), unsigned(y)) - 0.5f);
                const float B = 0.05f * std::exp(L * 1.6f);
                const std::size_t i = std::size_t(y) * kWidth + std::size_t(x);
                b[i] = B <= kB0 ? B / kB0 : std::log(B / kB0) + 1.0f;
                e[i] = 0.25f * std::sin(u * 7.0f + v * 3.0f) + 0.05f * std::sin(float(x) * 0.05f) +
                       0.02f * (hash(unsigned(y), unsigned(x)) - 0.5f);
                f[i] = 0.2f * std::cos(u * 5.0f - v * 4.0f) - 0.05f +
                       0.02f * (hash(unsigned(x + 7), unsigned(y)) - 0.5f);
            }
        });
        return img;
    }();
    return *image;
}

}  // namespace vov_bench
