#include "vivirovar/transform/impl/bleaching.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <tbb/blocked_range.h>

#include "vivirovar/color.h"
#include "vivirovar/transform/impl/contrast.h"
#include "vivirovar/utils/locus.h"
#include "zuzivu/threads.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::transformation {

namespace {

using image::_internal_image;
using image::_raster_channel;

// Below this E^2 + F^2 (1e-40 in single precision, a subnormal) a pixel
// counts as neutral.
constexpr float G_NEUTRAL_S = 1e-40f;

// The mask's samples of row y, or null without a mask.
const float* mask_row(const _raster_channel<float>* mask, int y) {
    return mask ? mask->data() + std::ptrdiff_t(y) * mask->width() : nullptr;
}

// Runs change(D, E, F, m, width) over every row of the image in linear DEF:
// one tick per row before the row is read, the row converted from the
// planes into three buffers with the image's B0, changed, and converted back
// into the same places. m is the row's mask samples or null. Each piece of
// rows the pool hands out gets buffers of its own.
template <class Change>
void change_in_def(_internal_image& image, _task_controller& controller, const Change& change,
                   const _raster_channel<float>* mask) {
    const int width = image.get_width();
    const int height = image.get_height();
    const float B0 = image.get_B0();
    const color::_colorconverter to_def(color::G_CCS_vav, color::G_CCS_DEF);
    const color::_colorconverter to_vav(color::G_CCS_DEF, color::G_CCS_vav);
    float* const pb = image.channelb().data();
    float* const pe = image.channele().data();
    float* const pf = image.channelf().data();
    _task_controller_tickable ticks(controller, height);
    threads::parallel_for_limits(
        tbb::blocked_range<int>(0, height, 1), [&](const tbb::blocked_range<int>& rows) {
            utils::_autobuf<float> D(width), E(width), F(width);
            for (int y = rows.begin(); y != rows.end(); ++y) {
                ticks.tick();
                const std::ptrdiff_t at = std::ptrdiff_t(y) * width;
                to_def.separated_to_separated(pb + at, pe + at, pf + at, D.data(), E.data(),
                                              F.data(), width, B0);
                change(D.data(), E.data(), F.data(), mask_row(mask, y), width);
                to_vav.separated_to_separated(D.data(), E.data(), F.data(), pb + at, pe + at,
                                              pf + at, width, B0);
            }
        });
}

// D + u with u = v (or v * m): a negative u stops at the locus limit.
class _bleaching_add_runner {
public:
    explicit _bleaching_add_runner(float v)
        : m_v(v), m_locus(utils::locus::_locus_polar::get()) {
        // The limit is sqrt(s) * sqrt(1 - r^2) / r, largest for the smallest
        // boundary radius: a lowered D above sqrt(s) times this bound (with a
        // margin far beyond the rounding of the limit) is above the limit
        // too, and the hue need not be looked up.
        const float r = utils::locus::_locus_polar::min();
        m_limit_bound = std::sqrt(1.f - r * r) / r * 1.001f;
    }

    void operator()(float* D, float* E, float* F, const float* m, int n) const {
        for (int i = 0; i < n; ++i) {
            const float u = m ? m_v * m[i] : m_v;
            if (!(u < 0.f)) {
                D[i] = D[i] + u;
                continue;
            }
            const float s = E[i] * E[i] + F[i] * F[i];
            const float lowered = D[i] + u;
            float limit = 0.f;
            if (s < G_NEUTRAL_S) {
                E[i] = 0.f;
                F[i] = 0.f;
            } else if (lowered > std::sqrt(s) * m_limit_bound) {
                D[i] = lowered;
                continue;
            } else if (std::isfinite(s)) {
                // The D at which the chromaticity radius sqrt(s) / sqrt(D^2 + s)
                // equals the locus radius r at the pixel's hue.
                const float B = std::sqrt(D[i] * D[i] + s);
                const float q = std::sqrt(s) / B;
                const float r = (*m_locus)(std::atan2(F[i], E[i]));
                limit = std::sqrt(1.f - r * r) * B * q / r;
            } else {
                // No hue to stop at: the pixel keeps its colour.
                continue;
            }
            D[i] = limit > lowered ? limit : lowered;
        }
    }

private:
    float m_v;
    const utils::locus::_locus_polar* m_locus;
    float m_limit_bound;
};

// D * k; with a mask D * ((k - 1) * m + 1).
class _bleaching_mult_runner {
public:
    explicit _bleaching_mult_runner(float k) : m_k(k) {}

    void operator()(float* D, float*, float*, const float* m, int n) const {
        if (!m) {
            for (int i = 0; i < n; ++i) D[i] *= m_k;
            return;
        }
        for (int i = 0; i < n; ++i) D[i] *= (m_k - 1.f) * m[i] + 1.f;
    }

private:
    float m_k;
};

// D = V; with a mask only where m != 0 (a NaN sample counts as not 0).
class _bleaching_set_runner {
public:
    explicit _bleaching_set_runner(float V) : m_V(V) {}

    void operator()(float* D, float*, float*, const float* m, int n) const {
        for (int i = 0; i < n; ++i)
            if (!m || m[i] != 0.f) D[i] = m_V;
    }

private:
    float m_V;
};

// The mean linear brightness of the pixels above the smallest normal float
// (with a mask: those whose sample is above 0), summed per piece of rows and
// joined by addition.
class _mean_calculator {
public:
    _mean_calculator(const _internal_image& image, _task_controller_tickable& ticks,
                     const _raster_channel<float>* mask)
        : m_image(&image), m_ticks(&ticks), m_mask(mask), m_to_B(image.get_B0()) {}
    _mean_calculator(_mean_calculator& other, tbb::split)
        : m_image(other.m_image), m_ticks(other.m_ticks), m_mask(other.m_mask),
          m_to_B(other.m_to_B) {}

    void operator()(const tbb::blocked_range<int>& rows) {
        const int width = m_image->get_width();
        const float* const pb = m_image->channelb().data();
        for (int y = rows.begin(); y != rows.end(); ++y) {
            m_ticks->tick();
            const float* b = pb + std::ptrdiff_t(y) * width;
            const float* m = mask_row(m_mask, y);
            // Brightness a stretch at a time through the converter's array form.
            constexpr int kStretch = 256;
            float B[kStretch];
            for (int first = 0; first < width; first += kStretch) {
                const int count = std::min(kStretch, width - first);
                // A stretch the mask leaves out entirely is not converted.
                if (m && std::none_of(m + first, m + first + count, [](float v) { return v > 0.f; }))
                    continue;
                m_to_B(b + first, B, count);
                for (int i = 0; i < count; ++i) {
                    if (m && !(m[first + i] > 0.f)) continue;
                    if (B[i] > FLT_MIN) {
                        ++m_count;
                        m_sum += double(B[i]);
                    }
                }
            }
        }
    }

    void join(const _mean_calculator& other) {
        m_count += other.m_count;
        m_sum += other.m_sum;
    }

    // The mean in single precision, or -1 when no pixel counted.
    float mean() const { return m_count == 0 ? -1.f : float(m_sum / double(m_count)); }

    // Reduces over all rows of the image on the library's pool.
    float run(int height) {
        threads::parallel_reduce(tbb::blocked_range<int>(0, height, 1), *this);
        return mean();
    }

private:
    const _internal_image* m_image;
    _task_controller_tickable* m_ticks;
    const _raster_channel<float>* m_mask;
    color::_b2B m_to_B;
    std::int64_t m_count = 0;
    double m_sum = 0.0;
};

bool has_pixels(const _internal_image& image) {
    return image.get_width() > 0 && image.get_height() > 0;
}

}  // namespace

void bleaching_add_implementation(_internal_image& image, _task_controller& controller, float v,
                                  const _raster_channel<float>* mask) {
    if (!has_pixels(image)) return;
    change_in_def(image, controller, _bleaching_add_runner(v), mask);
}

void bleaching_relative_implementation(_internal_image& image, _task_controller& controller,
                                       float v, const _raster_channel<float>* mask) {
    if (!has_pixels(image)) return;
    if (v <= -126.f) {
        change_in_def(image, controller, _bleaching_set_runner(0.f), mask);
    } else if (v >= 128.f) {
        change_in_def(image, controller, _bleaching_set_runner(FLT_MAX), mask);
    } else if (v >= -1.71982663e-7f && v <= 1.71982634e-7f) {
        // log2(1 - 2^-23) .. log2(1 + 2^-23): the factor would round to 1.
        return;
    } else if (std::isnan(v)) {
        // A NaN factor would wipe every pixel; there is nothing to apply.
        return;
    } else {
        change_in_def(image, controller, _bleaching_mult_runner(std::exp2(v)), mask);
    }
}

void bleaching_baverage_implementation(_internal_image& image, _task_controller& controller,
                                       float p, const _raster_channel<float>* mask) {
    if (!has_pixels(image)) return;
    float mean;
    {
        _task_controller_scaled stage(controller, 0.f, 0.3f);
        _task_controller_tickable ticks(stage, image.get_height());
        mean = _mean_calculator(image, ticks, mask).run(image.get_height());
    }
    if (!(mean > 0.f)) return;
    const float addend = (p * 0.01f) * mean;
    _task_controller_scaled stage(controller, 0.3f, 1.f);
    bleaching_add_implementation(image, stage, addend, mask);
}

void whitepipette_implementation(_internal_image& image, _task_controller& controller, float a,
                                 const _raster_channel<float>* mask) {
    brightness_implementation(image, controller, std::log(a) / std::log(2.f), mask);
}

void blackpipette_implementation(_internal_image& image, _task_controller& controller, float a,
                                 const _raster_channel<float>* mask) {
    bleaching_add_implementation(image, controller, -a, mask);
}

}  // namespace vov::transformation
