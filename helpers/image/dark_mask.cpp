#include "helpers/image/dark_mask.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "vivirovar/color.h"
#include "vivirovar/task_controller.h"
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
    const vov::color::_b2B toB(image.get_B0());
    const float B0 = toB.B0();
    const float cut = darkCut(threshold, B0);
    const float* const in = b.data();
    vov::threads::parallel_for_rows(vov::g_task_controller_dummy, height, [&](int y) {
        const std::ptrdiff_t row = std::ptrdiff_t(y) * width;
        const float* const src = in + row;
        float* const dst = out + row;
        // Pieces of a row at or above the cut weigh 0 throughout: most of a
        // photograph is far brighter than its shadows, and such a piece costs
        // no division.
        constexpr int kPiece = 32;
        for (int x0 = 0; x0 < width; x0 += kPiece) {
            const int x1 = std::min(width, x0 + kPiece);
            bool bright = true;
            for (int x = x0; x < x1; ++x) bright &= src[x] >= cut;
            if (bright) {
                std::fill(dst + x0, dst + x1, 0.f);
                continue;
            }
            // The linear part of b (b <= 1, black below 0) in a form that
            // vectorises; every brighter pixel weighs 0 here. With a positive
            // threshold, 1 - d / threshold is positive exactly while
            // threshold > d, and the maximum picks 0 otherwise (for NaN too).
            for (int x = x0; x < x1; ++x) {
                const float s = src[x];
                const float B = std::max(s, 0.f) * B0;
                const float d = float(double(B) / kDisplayWhite);
                const float weight = std::max(0.f, 1.f - d / threshold);
                dst[x] = s <= 1.f ? weight : 0.f;
            }
            // The logarithmic part, where it can still weigh more than 0
            // (NaN never does).
            for (int x = x0; x < x1; ++x) {
                const float s = src[x];
                if (s > 1.f && s < cut) {
                    const float d = float(double(toB(s)) / kDisplayWhite);
                    dst[x] = threshold > d ? 1.f - d / threshold : 0.f;
                }
            }
        }
    });
    return plane;
}

}  // namespace mask
