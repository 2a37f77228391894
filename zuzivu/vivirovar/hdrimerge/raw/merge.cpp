/*
 * Merges camera raw frames of one scene into a single float bitmap. Loading wraps each file in a
 * `_merge_image` and, when paging is on, unloads it to a swap file between uses. If any file fails
 * to load as raw for an ordinary reason, the sources are dropped and `m_result` stays null.
 * Otherwise `_fold` sorts the frames, drops redundant unclipped leading frames and takes the front
 * one as the base. Each later frame is merged into the base by `_merge`: scaled to the base's
 * exposure, corrected from both histograms, aligned, then blended per pixel. `m_scale` carries
 * each source's total factor into the blend and the B0 tag, and `m_left`..`m_bottom` hold the crop
 * box the alignments narrow.
 */
#include "vivirovar/hdrimerge/raw/merge.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include "vivirovar/hdrimerge/common.h"
#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/hdrimerge/raster-distribution.h"
#include "vivirovar/hdrimerge/raw/align-images-plane-motion.h"
#include "vivirovar/hdrimerge/raw/blend.h"
#include "vivirovar/hdrimerge/sample_chunks.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/utils/logger.h"
#include "vivirovar/zorerror.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/raw/merge";

using image::_bitmap_image_common;

// Scales every sample in place. Chunks cover disjoint sample ranges, so the parallel writes never
// touch the same float.
void multiply(_bitmap_image_common<float>& img, float factor) {
    float* data = img.get_raster().data();
    for_sample_chunks(img.get_raster().size(), [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) data[i] *= factor;
    });
}

// The number of samples above level.
std::int64_t count_above(const _bitmap_image_common<float>& img, float level) {
    const float* data = img.get_raster().data();
    // Chunks run concurrently. Each one sums into a local counter and adds to the atomic once, so
    // the atomic is touched once per 2^18 samples rather than per sample.
    std::atomic<std::int64_t> count{0};
    for_sample_chunks(img.get_raster().size(), [&](std::int64_t begin, std::int64_t end) {
        std::int64_t n = 0;
        // The comparison adds 1 or 0 per sample. A NaN compares false and is never counted.
        for (std::int64_t i = begin; i < end; ++i) n += data[i] > level;
        count += n;
    });
    return count;
}

float get_float(const _bitmap_image_common<float>& img, const std::string& name) {
    return image::_meta_tag_read_float::get(img.get_meta().get_tag(name));
}

void put_float(_bitmap_image_common<float>& img, const std::string& name, float value) {
    img.get_meta().put_tag(name, image::_meta_tag_write_float::create_tag(value));
}

}  // namespace

// Loading maps to 0 to 0.5 of `ctl`, and `_fold` uses 0.5 to 0.95.
_hdri_merge::_hdri_merge(const std::list<std::wstring>& files, _task_controller& ctl, bool align)
    : m_controller(ctl), m_align(align) {
    try {
        _task_controller_scaled loading(ctl, 0.f, 0.5f);
        _load_sources(files, loading);
    } catch (const _brxerror_cancelled&) {
        // Cancellation passes straight out; it must not be mistaken for a non-raw file.
        throw;
    } catch (const io::_decoder_failure&) {
        // A camera raw file the decoder crashed on or cannot read at all:
        // the bitmap path would only run the decoder on it again, or take
        // its embedded preview for the picture.
        throw;
    } catch (const std::exception&) {
        // Any other loading error means the bitmap path should take over.
        utils::logger::log(std::string("in HDRi merge: not all files are RAW, switch to old merge algorithm"));
        // Frees the frames loaded before the failure. `m_result` stays null, so `release` gives
        // null.
        m_sources.clear();
        return;
    }
    utils::logger::log(std::string("in HDRi merge: all files are RAW, use new merge algorithm"));
    // Runs only when every file loaded as a raw frame.
    _fold();
}

_hdri_merge::_hdri_merge(std::vector<_merge_image> frames, _task_controller& ctl, bool align)
    : m_sources(std::move(frames)), m_controller(ctl), m_align(align), m_page(false) {
    _fold();
}

// Null after `release`, so a handed-over result is not freed here.
_hdri_merge::~_hdri_merge() { delete m_result; }

// Clears `m_result` so that ownership passes wholly to the caller.
image::_generic_image* _hdri_merge::release() {
    image::_generic_image* result = m_result;
    m_result = nullptr;
    return result;
}

void _hdri_merge::_park(_merge_image& frame) {
    if (m_page) frame.unload();
}

void _hdri_merge::_load_sources(const std::list<std::wstring>& files, _task_controller& ctl) {
    const int n = int(files.size());
    int a = 0;
    for (const std::wstring& file : files) {
        // Each file gets its own slice of `ctl`, chosen by its index `a` and the count `n`.
        _task_controller_scaled part(ctl, a++, n);
        m_sources.push_back(_merge_image(file, part));
        // Parked right after loading, so with paging on the frames do not pile up in memory.
        _park(m_sources.back());
    }
    ctl.report_progress(1.f);
}

void _hdri_merge::_check_sources() {
    VOV_ASSERT(0 < m_sources.size());
    const int width = m_sources.front().width();
    const int height = m_sources.front().height();
    // Kept in double: a 6000 x 4000 frame has 2.4e7 pixels, so the 1e-4 limit allows 2400 samples
    // above the trust level.
    const double pixels = double(width) * double(height);
    std::size_t marked = 0;
    bool marking = true;
    for (auto iter = m_sources.begin(); iter != m_sources.end(); ++iter) {
        VOV_ASSERT(iter->width() == width);
        VOV_ASSERT(iter->height() == height);
        // After the first frame with clipping, marking stops, but sizes are still asserted for
        // every frame.
        if (!marking) continue;
        const bool was_loaded = iter->is_loaded();
        // The frame is restored only for counting and unloaded again if it was paged, so memory
        // use stays as it was.
        iter->restore();
        const std::int64_t near_clip = count_above(*iter->image(), G_RAWRGB_TRUST);
        if (!was_loaded) iter->unload();
        if (double(near_clip) / pixels <= 1e-4)
            ++marked;
        else
            marking = false;
    }
    // Of the leading run of frames without clipping, only the brightest
    // (the last of the run) adds anything.
    if (marked >= 2)
        for (std::size_t i = marked - 1; i-- > 0 && m_sources.size() > 1;)
            m_sources.erase(m_sources.begin() + std::ptrdiff_t(i));
}

void _hdri_merge::_fold() {
    _task_controller& ctl = m_controller;
    // Stable, so frames that compare equal keep their file order.
    std::stable_sort(m_sources.begin(), m_sources.end());
    _check_sources();
    VOV_ASSERT(0 < m_sources.size());
    // A reference into `m_sources`. It stays valid because the vector is not resized while the
    // loop runs.
    _merge_image& base = m_sources.front();
    base.restore();
    // The crop box starts as the whole base and is handed to each alignment.
    m_left = 0, m_top = 0, m_right = base.width(), m_bottom = base.height();
    const int n = int(m_sources.size());
    _task_controller_scaled merging(ctl, 0.5f, 0.95f);
    for (int i = 1; i < n; ++i) {
        _task_controller_scaled step(merging, i, n);
        // Sources are merged one by one into the same base, each using `m_scale` from the step
        // before.
        _merge(base, m_sources[std::size_t(i)], step);
    }
    std::unique_ptr<_bitmap_image_common<float>> result(
        crop_bitmap_image_float(*base.image(), m_left, m_top, m_right, m_bottom));
    // Copies the base's white-balance tags onto the cropped result.
    put_float(*result, G_HDRI_MERGE_WB_E, get_float(*base.image(), G_HDRI_MERGE_WB_E));
    put_float(*result, G_HDRI_MERGE_WB_F, get_float(*base.image(), G_HDRI_MERGE_WB_F));
    // `m_result` now owns the bitmap; the `unique_ptr` only guarded it until this point.
    m_result = result.release();
    ctl.report_progress(1.f);
}

void _hdri_merge::_merge(_merge_image& base, _merge_image& source, _task_controller& ctl) {
    source.restore();
    _bitmap_image_common<float>& src = *source.image();
    _bitmap_image_common<float>& dst = *base.image();

    // The source at the base's exposure, by the cameras' data.
    const float k = std::pow(2.f, source.EV() - base.EV());
    // The factor of the previous step, or 1 for the first source.
    const float previous = m_scale;
    m_scale = k;
    multiply(src, k);

    // The correction that lands the source's quarter-of-white level where
    // the base has the same share of samples; rejected when it would be
    // more than half the exposure step (or is no usable factor).
    float g;
    {
        const _raster_distribution base_levels(dst);
        const _raster_distribution source_levels(src);
        // Quarter of white in the scaled source. With k = 4, q = 1.
        const float q = 0.25f * k;
        const float p = source_levels.distribution(q);
        const float v = base_levels.quantile(p);
        // Example: if the base's sample at the source's share is 1.1, then g = 1.1 / 1 = 1.1.
        g = v / q;
    }
    // The ratio between this step's exposure factor and the previous one's.
    const float r = k / previous;
    // Rejects g when |ln g| exceeds half of |ln r|. Example: r = 4 accepts g from 0.5 to 2. With r
    // = 1, only g = 1 passes.
    if (!(std::isfinite(g) && g > 0.f) || std::fabs(2.f * std::log(g)) > std::fabs(std::log(r)))
        g = 1.f;
    else
        multiply(src, g);
    // This source's whole factor relative to the base, k·g.
    m_scale = m_scale * g;
    const float B = r * g;

    const std::string b0 = image::get_meta_B0();
    const float source_B0 = get_float(src, b0);
    const float base_B0 = get_float(dst, b0);
    // The base's B0 becomes the smaller of its own and the source's B0 at the base's exposure, so
    // it ends up the minimum over all merged frames.
    put_float(dst, b0, std::min(base_B0, source_B0 * m_scale));

    ctl.report_progress(0.1f);
    std::unique_ptr<_align_images> motion;
    {
        _task_controller_scaled aligning(ctl, 0.1f, 0.5f);
        if (m_align) {
            _task_controller_scaled estimating(aligning, 0.f, 0.9f);
            // The motion estimate gets k so it can compare the frames at matching exposure.
            motion.reset(_align_images_plane_motion::create(base, source, k, estimating));
            estimating.report_progress(1.f);
        } else {
            // Without alignment, the plain `_align_images` is used, so `resample` and
            // `update_bbox` are still called through the same interface.
            motion.reset(_align_images::create());
        }
        motion->resample(source);
        // Lets the motion narrow the crop box to what this source covers.
        motion->update_bbox(m_left, m_top, m_right, m_bottom);
        aligning.report_progress(1.f);
    }

    _task_controller_scaled classifying(ctl, 0.5f, 0.7f);
    // Built from the scaled, resampled source, the total scale and the step ratio `B`. It supplies
    // the per-pixel weights.
    const _blend blend(base, source, m_scale, B, classifying);
    ctl.report_progress(0.7f);
    _task_controller_scaled blending(ctl, 0.7f, 1.f);
    const int width = base.width();
    float* out = dst.get_raster().data();
    const float* in = src.get_raster().data();
    // Each row writes only its own pixels of the base, so rows run independently.
    threads::parallel_for_rows(blending, base.height(), [&](int row) {
        const int first = row * width;
        for (int i = first; i < first + width; ++i) {
            const float w = blend.weight_hi(i);
            for (int c = 0; c < 3; ++c) {
                float& b = out[std::ptrdiff_t(i) * 3 + c];
                // The pixels hold three interleaved channels. Example: w = 0.25, base 0.8, source
                // 0.4 gives 0.2 + 0.3 = 0.5.
                b = w * b + (1.f - w) * in[std::ptrdiff_t(i) * 3 + c];
            }
        }
    });
    // The source is no longer needed; the base stays loaded for the next step.
    _park(source);
    ctl.report_progress(1.f);
}

image::_generic_image* HDRi_merge_raw(const std::list<std::wstring>& files, _task_controller& ctl,
                                      bool align) {
    _hdri_merge merge(files, ctl, align);
    // Null when the files did not all load as raw frames.
    return merge.release();
}

image::_generic_image* HDRi_merge_raw_frames(std::vector<_merge_image>& frames,
                                             _task_controller& ctl, bool align) {
    std::vector<_merge_image> taken(std::move(frames));
    // Makes the caller's vector definitely empty; a moved-from vector is only in a valid but
    // unspecified state.
    frames.clear();
    _hdri_merge merge(std::move(taken), ctl, align);
    return merge.release();
}

}  // namespace vov::hdri
