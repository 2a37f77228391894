#include "vivirovar/transform/impl/contrast.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <tbb/blocked_range.h>

#include "vivirovar/color.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "zuzivu/threads.h"

namespace vov::transformation {

namespace {

// The largest log brightness contrast writes: ln(FLT_MAX) + 1 (89.72284).
const float G_MAX_LOGB = std::log(FLT_MAX) + 1.f;

// B0 * k kept a usable reference brightness: a product below the smallest
// normal float (or NaN) gives FLT_MIN, one above the largest gives FLT_MAX.
float scaled_B0(float B0, float k) {
    const double product = double(B0) * double(k);
    if (!(product >= double(FLT_MIN))) return FLT_MIN;
    if (product > double(FLT_MAX)) return FLT_MAX;
    return float(product);
}

// Row y of a plane of the image's width, by index (the caller checked the size).
const float* mask_row(const image::_raster_channel<float>& mask, int y) {
    return mask.data() + std::ptrdiff_t(y) * mask.width();
}

}  // namespace

void brightness_implementation(image::_internal_image& image, _task_controller& controller,
                               float EV, const image::_raster_channel<float>* mask) {
    const float k = std::pow(2.f, EV);
    const float B0 = image.get_B0();
    if (!mask) {
        image.get_meta().put_tag(image::get_meta_B0(),
                                 image::_meta_tag_write_float::create_tag(scaled_B0(B0, k)));
        controller.report_progress(1.f);
        return;
    }
    const color::_b2B to_B(B0);
    const color::_B2b to_b(B0);
    // Brightness stays finite as B0 does above: an infinite 2^EV would turn
    // a black pixel into NaN (0 * inf), and a product beyond the largest
    // float gives b = inf; b stops at b_max, the log of the largest float.
    const float k_finite = std::fmin(k, FLT_MAX);
    const float b_max = to_B.b_max();
    const int width = image.get_width();
    image::_raster_channel<float>& plane = image.channelb();
    threads::parallel_for_rows(controller, image.get_height(), [&](int y) {
        float* b = plane.row_begin(y);
        const float* m = mask_row(*mask, y);
        // A stretch at a time through the converters' array forms.
        constexpr int kStretch = 256;
        float scaled[kStretch], factor[kStretch];
        for (int first = 0; first < width; first += kStretch) {
            const int count = std::min(kStretch, width - first);
            bool changes = false;
            for (int i = 0; i < count; ++i) {
                factor[i] = (k_finite - 1.f) * m[first + i] + 1.f;
                changes |= factor[i] != 1.f;
            }
            // A stretch the mask leaves alone is not converted.
            if (!changes) continue;
            to_B(b + first, scaled, count);
            for (int i = 0; i < count; ++i) scaled[i] *= factor[i];
            to_b(scaled, scaled, count);
            // A pixel whose factor is 1 (m = 0) keeps b exactly.
            for (int i = 0; i < count; ++i)
                if (factor[i] != 1.f) b[first + i] = std::min(scaled[i], b_max);
        }
    });
}

void contrast_impl(image::_internal_image& image, _task_controller& controller, float gamma,
                   float Binvariant, const image::_raster_channel<float>* mask) {
    const int width = image.get_width();
    image::_raster_channel<float>& plane = image.channelb();
    const auto target = [gamma](float v) {
        if (v <= 1.f) return std::pow(v, gamma);
        const float t = (v - 1.f) * gamma + 1.f;
        return t < G_MAX_LOGB ? t : G_MAX_LOGB;
    };
    {
        _task_controller_scaled stage(controller, 0.f, 0.99f);
        threads::parallel_for_rows(stage, image.get_height(), [&](int y) {
            float* b = plane.row_begin(y);
            if (!mask) {
                for (int x = 0; x < width; ++x) b[x] = target(b[x]);
                return;
            }
            const float* m = mask_row(*mask, y);
            for (int x = 0; x < width; ++x)
                if (m[x] > 0.f) b[x] = (1.f - m[x]) * b[x] + m[x] * target(b[x]);
        });
    }
    const float EV =
        std::log(std::pow(Binvariant / image.get_B0(), 1.f - gamma)) / std::log(2.f);
    _task_controller_scaled stage(controller, 0.99f, 1.f);
    brightness_implementation(image, stage, EV, mask);
}

void toning_implementation(image::_internal_image& image, _task_controller& controller, float e,
                           float f, const image::_raster_channel<float>* mask) {
    const int width = image.get_width();
    image::_raster_channel<float>& plane_e = image.channele();
    image::_raster_channel<float>& plane_f = image.channelf();
    if (!mask) {
        threads::parallel_for_limits(
            tbb::blocked_range<int>(0, image.get_height(), 1),
            [&](const tbb::blocked_range<int>& rows) {
                const std::ptrdiff_t from = std::ptrdiff_t(rows.begin()) * width;
                const std::ptrdiff_t to = std::ptrdiff_t(rows.end()) * width;
                std::fill(plane_e.data() + from, plane_e.data() + to, e);
                std::fill(plane_f.data() + from, plane_f.data() + to, f);
            });
        controller.report_progress(1.f);
        return;
    }
    threads::parallel_for_rows(controller, image.get_height(), [&](int y) {
        float* pe = plane_e.row_begin(y);
        float* pf = plane_f.row_begin(y);
        const float* m = mask_row(*mask, y);
        for (int x = 0; x < width; ++x) {
            pe[x] = (1.f - m[x]) * pe[x] + e * m[x];
            pf[x] = (1.f - m[x]) * pf[x] + m[x] * f;
        }
    });
}

}  // namespace vov::transformation
