#include "vivirovar/transform/impl/shadow_highlight.h"

#include <cmath>

#include "vivirovar/transform/impl/full_log.h"
#include "vivirovar/transform/impl/local_average.h"
#include "zuzivu/threads.h"

namespace vov::transformation {

namespace {

using plane = _raster_channel<float>;

// A side gain this close to 1 leaves its side untouched.
constexpr float kNeutralGain = 0.001f;

// The pivots on the full-log scale and the gains of one run. The first
// generation has one pivot (shadow and highlight thresholds equal and no
// middle band).
struct _tone_curve {
    float Ls, Lh;  // below Ls: shadow side; above Lh (first generation: at or above): highlight
    bool middle_band;
    float shadow, highlight, lcntr_adj;
    bool shadow_neutral, highlight_neutral;

    // The base of a pixel whose local average is la, or false when the
    // pixel is left as it is.
    bool base(float la, float& o) const {
        if (la < Ls) {
            if (shadow_neutral) return false;
            o = Ls + shadow * (la - Ls);
        } else if (middle_band ? la > Lh : true) {
            if (highlight_neutral) return false;
            o = Lh + highlight * (la - Lh);
        } else {
            o = la;
        }
        return true;
    }
};

void shl_tone_step(image::_internal_image& image, _task_controller& controller,
                   const plane& average, const _tone_curve& curve, const plane* mask) {
    if (curve.shadow_neutral && curve.highlight_neutral) {
        controller.report_progress(1.f);
        return;
    }
    const _full_log scale(image.get_B0());
    const int w = image.get_width();
    plane& b = image.channelb();
    threads::parallel_for_rows(controller, image.get_height(), [&](int y) {
        float* row = b.row_begin(y);
        const float* avg = average.row_begin(y);
        const float* m = mask ? mask->row_begin(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            const float la = _full_log::to(avg[x]), lb = _full_log::to(row[x]);
            float o;
            if (!curve.base(la, o)) continue;
            const float out = scale.from(o + curve.lcntr_adj * (lb - la));
            if (m) {
                if (!(m[x] > 0.f)) continue;
                row[x] = m[x] * out + (1.f - m[x]) * row[x];
            } else {
                row[x] = out;
            }
        }
    });
}

_tone_curve make_curve(float B0, float shadow, float highlight, float shadow_threshold,
                       float highlight_threshold, bool middle_band, float lcntr_adj) {
    _tone_curve c;
    c.Ls = std::log(shadow_threshold / B0) + 1.f;
    c.Lh = middle_band ? std::log(highlight_threshold / B0) + 1.f : c.Ls;
    c.middle_band = middle_band;
    c.shadow = shadow;
    c.highlight = highlight;
    c.lcntr_adj = lcntr_adj;
    c.shadow_neutral = std::fabs(shadow - 1.f) <= kNeutralGain;
    c.highlight_neutral = std::fabs(highlight - 1.f) <= kNeutralGain;
    return c;
}

void shadow_highlight(image::_internal_image& image, _task_controller& controller,
                      const _average_choice& choice, const _tone_curve& curve, const plane* mask) {
    const plane average = [&] {
        _task_controller_scaled stage(controller, 0.f, 0.5f);
        return local_average(image.channelb(), stage, choice, mask);
    }();
    _task_controller_scaled stage(controller, 0.5f, 1.f);
    shl_tone_step(image, stage, average, curve, mask);
}

_tone_curve first(const image::_internal_image& image, float shadow, float highlight,
                  float Binvariant, float lcntr_adj) {
    return make_curve(image.get_B0(), shadow, highlight, Binvariant, Binvariant, false, lcntr_adj);
}

_tone_curve second(const image::_internal_image& image, float shadow, float highlight,
                   float shadow_threshold, float highlight_threshold, float lcntr_adj) {
    return make_curve(image.get_B0(), shadow, highlight, shadow_threshold, highlight_threshold,
                      true, lcntr_adj);
}

}  // namespace

void shl_implementation(image::_internal_image& image, _task_controller& controller, float radius,
                        float shadow, float highlight, float Binvariant, float lcntr_adj,
                        const plane* mask) {
    shadow_highlight(image, controller, {_average_choice::gauss, radius},
                     first(image, shadow, highlight, Binvariant, lcntr_adj), mask);
}

void shl2_implementation(image::_internal_image& image, _task_controller& controller, float radius,
                         float shadow, float highlight, float Binvariant, float lcntr_adj,
                         const plane* mask, float sigma) {
    shadow_highlight(image, controller, {_average_choice::advanced, radius, sigma},
                     first(image, shadow, highlight, Binvariant, lcntr_adj), mask);
}

void shl3_implementation(image::_internal_image& image, _task_controller& controller, float radius,
                         float shadow, float highlight, float Binvariant, float lcntr_adj,
                         float maskthreshold, float gridradius, const plane* mask, float sigma) {
    shadow_highlight(image, controller,
                     {_average_choice::fast_advanced, radius, sigma, maskthreshold, gridradius},
                     first(image, shadow, highlight, Binvariant, lcntr_adj), mask);
}

void shl_implementation2(image::_internal_image& image, _task_controller& controller, float radius,
                         float shadow, float highlight, float shadow_threshold,
                         float highlight_threshold, float lcntr_adj, const plane* mask) {
    shadow_highlight(image, controller, {_average_choice::gauss, radius},
                     second(image, shadow, highlight, shadow_threshold, highlight_threshold,
                            lcntr_adj),
                     mask);
}

void shl2_implementation2(image::_internal_image& image, _task_controller& controller,
                          float radius, float shadow, float highlight, float shadow_threshold,
                          float highlight_threshold, float lcntr_adj, const plane* mask,
                          float sigma) {
    shadow_highlight(image, controller, {_average_choice::advanced, radius, sigma},
                     second(image, shadow, highlight, shadow_threshold, highlight_threshold,
                            lcntr_adj),
                     mask);
}

void shl3_implementation2(image::_internal_image& image, _task_controller& controller,
                          float radius, float shadow, float highlight, float shadow_threshold,
                          float highlight_threshold, float lcntr_adj, float maskthreshold,
                          float gridradius, const plane* mask, float sigma) {
    shadow_highlight(image, controller,
                     {_average_choice::fast_advanced, radius, sigma, maskthreshold, gridradius},
                     second(image, shadow, highlight, shadow_threshold, highlight_threshold,
                            lcntr_adj),
                     mask);
}

}  // namespace vov::transformation
