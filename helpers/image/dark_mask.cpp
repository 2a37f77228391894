// The lane vectors of this unit never cross a library boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "helpers/image/dark_mask.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include <immintrin.h>

#include "vivirovar/color.h"
#include "vivirovar/color_lanes.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/utils/float_exp_log.h"
#include "vivirovar/utils/simd4.h"
#include "vivirovar/utils/simd8.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace mask {

namespace {

constexpr const char* kSource = "helpers/image/dark_mask";

// The smallest log brightness from which every pixel is sure to weigh 0,
// so that the brighter part of an image costs no exp. Weights are 0 from
// B = threshold * display white on; the cut sits a thousandth above that in
// linear brightness, far more than the rounding of the converter and of the
// cut itself, so every pixel below it still takes the exact path. Infinite
// (nothing skipped) when B0 cannot be inverted.
float darkCut(float threshold, float B0) {
    const double limit = double(threshold) * kDisplayWhite * 1.001;
    if (!(B0 > 0.f) || !std::isfinite(B0) || !std::isfinite(limit))
        return std::numeric_limits<float>::infinity();
    const double b = limit <= B0 ? limit / B0 : std::log(limit / B0) + 1.0;
    return b < double(std::numeric_limits<float>::max()) ? float(b) : std::numeric_limits<float>::infinity();
}

using vov::utils::simd::v4sf;
using vov::utils::simd::v8sf;
using vov::utils::simd::v8si;
typedef double v8df __attribute__((vector_size(64)));
constexpr int kLanes = 8;

// The weight of eight d: max(0, 1 - d / threshold). With a positive
// threshold that is 1 - d / threshold while threshold > d, else 0
// (d / threshold rounds below 1 exactly when d < threshold), and 0 for NaN.
v8sf weightOf(v8sf d, float threshold) {
    const v8sf zero{};
    const v8sf w = (zero + 1.f) - d / (zero + threshold);
    return w > zero ? w : zero;
}

// What a row needs of the processor: the lanes of a comparison as bits (bit
// l for lane l), and d = B / display white rounded to float, for eight
// linear brightnesses. Vectors pass by reference: the row's code is built
// without AVX and never hands one over by value.
struct PlainLanes {
    static unsigned bits(const v8si& m) {
        const v4sf lo = __builtin_shufflevector(v8sf(m), v8sf(m), 0, 1, 2, 3);
        const v4sf hi = __builtin_shufflevector(v8sf(m), v8sf(m), 4, 5, 6, 7);
        return unsigned(_mm_movemask_ps(lo)) | unsigned(_mm_movemask_ps(hi)) << 4;
    }
    static void fraction(const v8sf& B, v8sf& d) {
        d = __builtin_convertvector(__builtin_convertvector(B, v8df) * kPerDisplayWhite, v8sf);
    }
    // The converter's linear brightness of eight log brightnesses.
    static void brightness(const vov::color::_b2B& toB, const float* in, v8sf& B) {
        float converted[kLanes];
        toB(in, converted, kLanes);
        std::memcpy(&B, converted, sizeof B);
    }
};

// The same with AVX2 and FMA, d in single precision. Where B is below
// kSplitExactFrom in magnitude its d may be another float of that size,
// which moves no weight while the threshold is at least kSplitThresholdFrom:
// d / threshold stays below 2^-43, and 1 minus it rounds to 1 either way.
struct Avx2FmaLanes {
    [[gnu::target("avx2,fma")]] static unsigned bits(const v8si& m) {
        return unsigned(_mm256_movemask_ps(__m256(m)));
    }
    [[gnu::target("avx2,fma")]] static void fraction(const v8sf& B, v8sf& d) {
        const __m256 b = __m256(B);
        d = v8sf(_mm256_fmadd_ps(b, _mm256_set1_ps(kPerDisplayWhiteHigh),
                                 _mm256_mul_ps(b, _mm256_set1_ps(kPerDisplayWhiteLow))));
    }
    [[gnu::target("avx2,fma")]] static void brightness(const vov::color::_b2B& toB, const float* in, v8sf& B) {
        B = v8sf(vov::color::lanes::b2B(toB, _mm256_loadu_ps(in)));
    }
};
constexpr float kSplitThresholdFrom = 0x1p-64f;
static_assert(kSplitExactFrom / kSplitThresholdFrom <= 0x1p-43f);

// One row of weights, eight pixels at a time; a short end goes through the
// same lanes, padded with pixels that weigh 0. Pixels at or above the cut,
// and NaN, weigh 0, and eight of them cost no division: most of a
// photograph is far brighter than its shadows. The linear part of b
// (B = max(b, 0) * B0 for b <= 1) is computed in the lanes; where a pixel
// lies between 1 and the cut, the converter takes all eight.
template <class Lanes>
void darkRow(const float* src, float* dst, int width, float threshold, float cut,
             const vov::color::_b2B& toB) {
    const v8sf zero{};
    const v8sf one = zero + 1.f, C = zero + cut, B0 = zero + toB.B0();
    const auto weights = [&](const float* in, float* out) {
        v8sf s;
        std::memcpy(&s, in, sizeof s);
        const v8si dark = s < C;
        if (Lanes::bits(dark) == 0) {
            std::memcpy(out, &zero, sizeof zero);
            return;
        }
        v8sf B = (s < zero ? zero : s) * B0;
        const v8si logarithmic = dark & (s > one);
        if (Lanes::bits(logarithmic) != 0) {
            v8sf exponential;
            Lanes::brightness(toB, in, exponential);
            B = logarithmic ? exponential : B;
        }
        v8sf d;
        Lanes::fraction(B, d);
        const v8sf w = weightOf(d, threshold);
        const v8sf kept = dark ? w : zero;
        std::memcpy(out, &kept, sizeof kept);
    };
    int x = 0;
    for (; x + kLanes <= width; x += kLanes) weights(src + x, dst + x);
    if (x < width) {
        const int n = width - x;
        // At the cut or above (an infinite cut skips nothing): weighs 0.
        float s[kLanes], out[kLanes];
        std::fill_n(s, kLanes, std::numeric_limits<float>::infinity());
        std::copy_n(src + x, n, s);
        weights(s, out);
        std::copy_n(out, n, dst + x);
    }
}

[[gnu::flatten]] void darkRowPlain(const float* src, float* dst, int width, float threshold,
                                   float cut, const vov::color::_b2B& toB) {
    darkRow<PlainLanes>(src, dst, width, threshold, cut, toB);
}

// The same row with AVX2 and FMA (the same weights).
[[gnu::target("avx2,fma"), gnu::flatten]] void darkRowAvx2Fma(const float* src, float* dst,
                                                             int width, float threshold, float cut,
                                                             const vov::color::_b2B& toB) {
    darkRow<Avx2FmaLanes>(src, dst, width, threshold, cut, toB);
}

}  // namespace

std::unique_ptr<vov::image::_raster_channel<float>> create_dark_mask_linear(
    const vov::image::_internal_image& image, float threshold) {
    const int width = image.get_width();
    const int height = image.get_height();
    // Every sample is written below.
    auto plane = std::make_unique<vov::image::_raster_channel<float>>(
        width, height, vov::image::_raster_channel<float>::_uninitialized{});
    if (plane->size() == 0) return plane;
    const vov::image::_raster_channel<float>& b = image.channelb();
    VOV_ASSERT((b.width() == width) && (b.height() == height));

    float* const out = plane->data();
    if (!(threshold > 0.f)) {
        // No d (all are 0 or more) lies below the threshold.
        std::fill_n(out, plane->size(), 0.f);
        return plane;
    }
    const auto darkRowFor =
        vov::utils::exp_log_vectorised() && threshold >= kSplitThresholdFrom ? darkRowAvx2Fma : darkRowPlain;
    const vov::color::_b2B toB(image.get_B0());
    const float cut = darkCut(threshold, toB.B0());
    const float* const in = b.data();
    vov::threads::parallel_for_rows(vov::g_task_controller_dummy, height, [&](int y) {
        const std::ptrdiff_t row = std::ptrdiff_t(y) * width;
        darkRowFor(in + row, out + row, width, threshold, cut, toB);
    });
    return plane;
}

}  // namespace mask
