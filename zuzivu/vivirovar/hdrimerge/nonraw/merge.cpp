#include "vivirovar/hdrimerge/nonraw/merge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>

#include "vivirovar/hdrimerge/nonraw/merge-impl.h"
#include "vivirovar/hdrimerge/nonraw/motion-shift-rotate.h"
#include "vivirovar/hdrimerge/sample_chunks.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "zuzivu/channel.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/nonraw/merge";

using image::_bitmap_image_common;
using image::_raster_channel;

[[noreturn]] void refuse(int line, const char* text) {
    brxthrowif_impl<_brxerror_runtime>(kSource, line, intl::_dgettext(G_CORE_DOMAIN).tr(text));
}

// The blend of one pixel: h (HDRi, changed) and l (the moved LDRi at HDRi's
// exposure), three samples each.
inline void blend_pixel(float* h, const float l[3], float lo, float hi) {
    const float L = std::max(std::max(l[0], l[1]), l[2]);
    const float H = std::max(std::max(h[0], h[1]), h[2]);
    if (std::max(L, H) >= hi) return;
    if (std::min(L, H) <= lo) {
        h[0] = l[0];
        h[1] = l[1];
        h[2] = l[2];
        return;
    }
    const float s = (std::sqrt(L * H) - lo) / (hi - lo);
    for (int c = 0; c < 3; ++c) h[c] = s * h[c] + (1.f - s) * l[c];
}

void check_sizes(const _bitmap_image_common<float>& LDRi, int width, int height) {
    if (!(LDRi.get_meta().get_width() == width))
        brxthrowif_impl<_brxerror_logic>(kSource, __LINE__,
                                         "Assertion 'LDRi.get_width() == width'");
    if (!(LDRi.get_meta().get_height() == height))
        brxthrowif_impl<_brxerror_logic>(kSource, __LINE__,
                                         "Assertion 'LDRi.get_height() == height'");
}

// The three planes of LDRi, each sample times scale.
struct _planes {
    _planes(const _bitmap_image_common<float>& img, float scale, int width, int height)
        : r(width, height, _raster_channel<float>::_uninitialized{}),
          g(width, height, _raster_channel<float>::_uninitialized{}),
          b(width, height, _raster_channel<float>::_uninitialized{}) {
        const float* in = img.get_raster().data();
        float* out[3] = {r.data(), g.data(), b.data()};
        const std::int64_t pixels = std::int64_t(width) * height;
        for_sample_chunks(pixels, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i)
                for (int c = 0; c < 3; ++c) out[c][i] = scale * in[3 * i + c];
        });
    }
    _raster_channel<float> r, g, b;
};

// refine_shadows with LDRi taken as scale x its samples, so that the merge
// needs no pass of its own to bring the brighter frame to the darker one's
// exposure.
void blend_shadows(_bitmap_image_common<float>& HDRi, const _bitmap_image_common<float>& LDRi,
                   float scale, const _plane_motion_base& motion, float low, float high,
                   _task_controller& ctl) {
    const int width = HDRi.get_meta().get_width();
    const int height = HDRi.get_meta().get_height();
    const float M = largest_scaled_sample(LDRi, scale);
    const float lo = low * M;
    const float hi = high * M;
    check_sizes(LDRi, width, height);
    float* hdr = HDRi.get_raster().data();
    const std::ptrdiff_t stride = std::ptrdiff_t(width) * 3;
    _task_controller_scaled blending(ctl, 0.75f, 1.f);

    if (dynamic_cast<const _plane_motion_none*>(&motion)) {
        // Every sample is an exact hit on itself: read LDRi where it lies.
        const float* ldr = LDRi.get_raster().data();
        ctl.report_progress(0.75f);
        threads::parallel_for_rows(blending, height, [&](int y) {
            float* h = hdr + y * stride;
            const float* l = ldr + y * stride;
            for (int x = 0; x < width; ++x, h += 3, l += 3) {
                const float moved[3] = {scale * l[0], scale * l[1], scale * l[2]};
                blend_pixel(h, moved, lo, hi);
            }
        });
        return;
    }

    _planes planes(LDRi, scale, width, height);
    {
        _task_controller_scaled r(ctl, 0.f, 0.25f), g(ctl, 0.25f, 0.5f), b(ctl, 0.5f, 0.75f);
        motion_implementation(planes.r, r, motion);
        motion_implementation(planes.g, g, motion);
        motion_implementation(planes.b, b, motion);
    }
    threads::parallel_for_rows(blending, height, [&](int y) {
        float* h = hdr + y * stride;
        const float* pr = planes.r.row_begin(y);
        const float* pg = planes.g.row_begin(y);
        const float* pb = planes.b.row_begin(y);
        for (int x = 0; x < width; ++x, h += 3) {
            // Where the moved frame has no data the darker frame keeps its
            // pixel: the zeros there would otherwise count as shadows.
            if (!motion_covers(motion, x, y, width, height)) continue;
            const float moved[3] = {pr[x], pg[x], pb[x]};
            blend_pixel(h, moved, lo, hi);
        }
    });
}

void put_float(_bitmap_image_common<float>& img, const std::string& name, float value) {
    img.get_meta().put_tag(name, image::_meta_tag_write_float::create_tag(value));
}

}  // namespace

void update_sizes(int& size, int value) {
    if (size < 0) {
        size = value;
        return;
    }
    if (size != value) refuse(__LINE__, "All images should have the same pixel dimensions");
}

float expocorrection(const _merge_raster& bright, const _merge_raster& dark) {
    if (bright.is_RAW() && dark.is_RAW()) return powf(2.f, bright.get_EV() - dark.get_EV());
    const _raster_distribution& b = *bright.distribution();
    const _raster_distribution& d = *dark.distribution();
    // The samples ranked between a tenth and nine tenths of the bright
    // frame's largest sample are neither clipped nor lost in the dark frame:
    // the ratio of their means in the two frames is the correction. One
    // level alone (the dark frame's level at the bright frame's share below
    // a tenth) falls on a single code of 8-bit data and misses by up to 10 %.
    const float v = 0.1f * b.rgb_max();
    const float p0 = b.distribution(v);
    const float p1 = b.distribution(0.9f * b.rgb_max());
    const float e = d.partial_mean(p0, p1) / b.partial_mean(p0, p1);
    if (p1 > p0 && std::isfinite(e) && e > 0.f) return e;
    return d.quantile(p0) / v;
}

void refine_shadows(_bitmap_image_common<float>& HDRi, const _bitmap_image_common<float>& LDRi,
                    const _plane_motion_base& motion, float low, float high,
                    _task_controller& ctl) {
    blend_shadows(HDRi, LDRi, 1.f, motion, low, high, ctl);
}

void update_shadows(_bitmap_image_common<float>& HDRi, const _bitmap_image_common<float>& LDRi,
                    const _plane_motion_base& motion, float a, float b, _task_controller& ctl) {
    std::cout << "\tin void vov::hdri::update_shadows( ... ),\t" << a << "\t" << b << std::endl;
    const float c = std::pow(2.f, -b);
    const float t1 = 0.1f * c;
    const float t2 = 0.5f * c;
    const int width = HDRi.get_meta().get_width();
    const int height = HDRi.get_meta().get_height();
    check_sizes(LDRi, width, height);
    _planes planes(LDRi, 1.f, width, height);
    {
        _task_controller_scaled r(ctl, 0.f, 0.25f), g(ctl, 0.25f, 0.5f), bl(ctl, 0.5f, 0.75f);
        motion_implementation(planes.r, r, motion);
        motion_implementation(planes.g, g, motion);
        motion_implementation(planes.b, bl, motion);
    }
    float* hdr = HDRi.get_raster().data();
    _task_controller_scaled blending(ctl, 0.75f, 1.f);
    threads::parallel_for_rows(blending, height, [&](int y) {
        const float d = std::pow(2.f, 0.5f * b);
        const float slope = (0.1f - d) / (a - t2);
        float* h = hdr + std::ptrdiff_t(y) * width * 3;
        const float* pr = planes.r.row_begin(y);
        const float* pg = planes.g.row_begin(y);
        const float* pb = planes.b.row_begin(y);
        for (int x = 0; x < width; ++x, h += 3) {
            const float l[3] = {pr[x], pg[x], pb[x]};
            const float L = std::max(std::max(l[0], l[1]), l[2]);
            const float H = std::max(std::max(h[0], h[1]), h[2]);
            float wL = 1.f;
            float wH = d;
            if (L < t1) {
                wL = L / t1;
            } else if (L > t2) {
                wH = d + (L - t2) * slope;
            }
            wL = wL * std::exp(-0.01f * (L - H) * (L - H));
            for (int k = 0; k < 3; ++k) h[k] = (wL * l[k] + wH * h[k]) / (wL + wH);
        }
    });
}

image::_generic_image* HDRi_merge_series(std::vector<_merge_raster>& series,
                                         _task_controller& ctl, bool align) {
    std::vector<_merge_raster> frames(std::move(series));
    series.clear();
    const bool all_raw =
        std::all_of(frames.begin(), frames.end(), [](const _merge_raster& f) { return f.is_RAW(); });
    if (!all_raw)
        std::erase_if(frames, [](const _merge_raster& f) { return !f.is_good(); });
    // The exposure values order the frames only when every frame has one: a
    // mixed series compared pair by pair would be no ordering at all, which
    // the sort may not be given.
    if (all_raw)
        std::sort(frames.begin(), frames.end());
    else
        std::sort(frames.begin(), frames.end(), [](const _merge_raster& a, const _merge_raster& b) {
            return a.distribution()->quantile(0.85f) < b.distribution()->quantile(0.85f);
        });
    if (frames.empty())
        refuse(__LINE__, "Need at least 1 non over- and/or under- exposured image to merge HDRi");

    if (frames.size() == 1) {
        frames.front().image()->get_raster().swap_in();
        std::unique_ptr<_bitmap_image_common<float>> result(frames.front().release_image());
        put_float(*result, G_HDRI_MERGE_WB_E, 0.f);
        put_float(*result, G_HDRI_MERGE_WB_F, 0.f);
        return result.release();
    }

    const int n = int(frames.size());
    _task_controller_scaled merging(ctl, 0.5f, 0.9f);
    float P = 1.f;
    float R = 0.f;
    for (int k = 0; frames.size() >= 2; ++k) {
        _task_controller_scaled step(merging, k, n);
        _merge_raster& bright = frames[frames.size() - 1];
        _merge_raster& dark = frames[frames.size() - 2];
        const float e = expocorrection(bright, dark);
        P = P * e;
        std::cout << "LDRi --> HDRi EV = " << e << "\t" << P << std::endl;

        bright.image()->get_raster().swap_in();
        step.report_progress(0.1f);
        // The brighter frame is brought to the darker one's exposure (times e)
        // inside the blend, which reads each of its samples once.
        step.report_progress(0.2f);
        const bool raw_pair = bright.is_RAW() && dark.is_RAW();
        const float low = raw_pair ? 0.3f : 0.1f;
        const float high = raw_pair ? 0.7f : 0.3f;
        dark.image()->get_raster().swap_in();
        step.report_progress(0.3f);
        std::unique_ptr<_plane_motion_base> motion;
        if (align) {
            try {
                _task_controller_scaled estimation(step, 0.3f, 0.8f);
                motion = std::make_unique<_plane_motion_shift_rotate>(
                    *dark.image(), *bright.image(), low, high, estimation, e);
            } catch (const std::exception&) {
                // A pair that cannot be aligned (too small, too few details,
                // too much motion, or the estimation was stopped) merges as
                // it stands.
            }
        }
        if (!motion) motion = std::make_unique<_plane_motion_none>();
        step.report_progress(0.8f);
        R = bright.distribution()->rgb_max();
        _task_controller_scaled blending(step, 0.8f, 0.9f);
        blend_shadows(*dark.image(), *bright.image(), e, *motion, low, high, blending);
        frames.pop_back();
    }

    std::unique_ptr<_bitmap_image_common<float>> result(frames.front().release_image());
    put_float(*result, image::get_meta_B0(), R * P * 0.015625f);
    put_float(*result, G_HDRI_MERGE_WB_E, 0.f);
    put_float(*result, G_HDRI_MERGE_WB_F, 0.f);
    return result.release();
}

image::_generic_image* HDRi_merge_nonraw(const std::list<std::wstring>& files,
                                         _task_controller& ctl, bool align) {
    _task_controller_scaled loading(ctl, 0.f, 0.5f);
    int width = -1;
    int height = -1;
    std::vector<_merge_raster> series;
    series.reserve(files.size());
    const int n = int(files.size());
    int i = 0;
    for (const std::wstring& file : files) {
        _task_controller_scaled part(loading, i++, n);
        std::unique_ptr<_bitmap_image_common<float>> frame(_merge_raster::load_raster(file, part));
        series.emplace_back(frame.release());
        update_sizes(width, series.back().image()->get_meta().get_width());
        update_sizes(height, series.back().image()->get_meta().get_height());
        series.back().image()->get_raster().swap_out();
    }
    return HDRi_merge_series(series, ctl, align);
}

}  // namespace vov::hdri
