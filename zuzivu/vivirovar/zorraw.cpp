/*
 * Develops raw bitmaps. _processor owns a _raw_image and its bitmap meta: create_bitmap turns the
 * image row by row into a non-HDR float bitmap, and shot_white reads the as-shot white from the
 * "LibRaw" block. The free functions change 3-channel float bitmaps in place, except scale_bitmap,
 * which builds a new one. Each row is read through _bitmap_image_source into a per-worker buffer,
 * changed there, and written back through _bitmap_image_dest, with parallel_for_rows spreading the
 * rows over the pool. Each step writes a log line that carries either the processor's address or
 * the image.
 */
#include "vivirovar/zorraw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/cmss/rendering_intent.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/utils/logger.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::raw {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/zorraw";
constexpr int kHasOverlightsLine = 370;
constexpr int kApplyWbLine = 297;
constexpr int kBlendLine = 429;
constexpr int kScaleWidthLine = 171;
constexpr int kScaleHeightLine = 172;

using image::_bitmap_image_common;
using image::_bitmap_image_dest;
using image::_bitmap_image_meta;
using image::_bitmap_image_source;
using image::_generic_image;
using utils::_copyable_autobuf;

void log_line(const utils::_mformat& line) { utils::logger::log(line.str()); }
void log_line(const utils::_mformat& line, const _generic_image& image) {
    utils::logger::log(line.str(), image);
}

// A float bitmap of values that are not HDR (raw data scaled to 0..1).
class _bitmap_image_float_nonhdr : public _bitmap_image_common<float> {
public:
    using _bitmap_image_common<float>::_bitmap_image_common;
    // scale_bitmap checks for this type, so a scaled non-HDR bitmap stays non-HDR.
    bool is_hdr() const override { return false; }
};

const char* const kWhiteBlock = "LibRaw";

// Throws std::out_of_range carrying the tag name when the tag holds fewer than two values, so
// callers can index [0] and [1] without checking.
std::vector<float> white_tag(const image::_generic_image_meta& meta, const char* name) {
    const std::vector<float> v =
        image::_meta_tag_read_float::mget(meta.get_format(kWhiteBlock).get_tag(name));
    if (v.size() < 2) throw std::out_of_range(name);
    return v;
}

// Prints the pointer through a stream, only to label log lines from the same processor.
std::string address(const void* p) {
    std::ostringstream s;
    s << p;
    return s.str();
}

// Runs f(row buffer, y) for every row on the pool, with a row buffer of
// width x 3 floats per worker.
template <class F>
void for_rows(const _generic_image& image, F f) {
    const int width = image.get_meta().get_width();
    const int height = image.get_meta().get_height();
    // An empty image runs nothing, and this check also avoids making a zero-sized row buffer.
    if (width <= 0 || height <= 0) return;
    // Three floats per pixel, counted in 64 bits, so a 20000-pixel row needs 60000 floats. The 3
    // relies on each caller having asserted three channels.
    _copyable_autobuf<float> proto(std::int64_t(width) * 3);
    // The buffer moves into a mutable lambda. The row loop copies the functor for each sub-range,
    // so every copy writes only to its own buffer.
    threads::parallel_for_rows(g_task_controller_dummy, height,
                               [f, buf = std::move(proto)](int y) mutable { f(buf, y); });
}

}  // namespace

_raw_image::_raw_image(_bitmap_image_meta* meta) : _bitmap_image_common<unsigned short>(meta) {}

struct _processor::_impl {
    std::unique_ptr<_raw_image> image;
    _bitmap_image_meta* meta = nullptr;
};

// Ownership passes to the unique_ptr before the cast, so a std::bad_cast from the cast still
// deletes the image along with m_impl.
_processor::_processor(_raw_image* image) : m_impl(std::make_unique<_impl>()) {
    m_impl->image.reset(image);
    m_impl->meta = &dynamic_cast<_bitmap_image_meta&>(image->get_meta());
    log_line(utils::_mformat("vov::raw::_processor::_processor {0}") % address(m_impl.get()));
}

_processor::~_processor() = default;

_bitmap_image_common<float>* _processor::create_bitmap(_task_controller&) const {
    log_line(utils::_mformat("vov::raw::_processor::create_bitmap {0}") % address(m_impl.get()));
    const _bitmap_image_meta& src = *m_impl->meta;
    auto meta =
        std::make_unique<_bitmap_image_meta>(src.get_width(), src.get_height(), src.get_colorspace().clone());
    image::_generic_image_meta::copy_meta(src, *meta);
    // The bitmap takes over the released meta. Holding the result in out until it is returned
    // means an exception from the row loop deletes it.
    std::unique_ptr<_bitmap_image_float_nonhdr> out(new _bitmap_image_float_nonhdr(meta.release()));
    const _raw_image& raw = *m_impl->image;
    const int channels = src.get_colorspace().datacount();
    const int width = src.get_width();
    if (width > 0 && src.get_height() > 0) {
        // The buffer holds one row of every channel of the source colour space.
        _copyable_autobuf<float> proto(std::int64_t(width) * channels);
        auto* dst = out.get();
        // raw is captured by reference and only read, while dst only receives each row's own scan.
        threads::parallel_for_rows(g_task_controller_dummy, src.get_height(),
                                   [&raw, dst, buf = std::move(proto)](int y) mutable {
                                       raw.read_scan(y, buf);
                                       dst->write_scan(y, buf);
                                   });
    }
    return out.release();
}

// Throws std::out_of_range, through white_tag, when the tag has fewer than two values.
color::_ef _processor::shot_white() const {
    const std::vector<float> v = white_tag(*m_impl->meta, "Shot White Tone");
    const color::_ef white(v[0], v[1]);
    log_line(utils::_mformat("vov::raw::_processor::shot_white {0}: ({1} {2})") %
                address(m_impl.get()) % v[0] % v[1]);
    return white;
}

bool has_overlights(const _generic_image& image) {
    const _generic_image& bitmap = image;
    VOV_ASSERT_AT(kHasOverlightsLine, bitmap.get_meta().get_colorspace().datacount() == 3);
    const auto& src = dynamic_cast<const _bitmap_image_source&>(image);
    const int width = image.get_meta().get_width();
    const int height = image.get_meta().get_height();
    // The count is atomic because rows run on several threads. Each row sums into a local n, so
    // the atomic is added to once per row.
    std::atomic<std::int64_t> count{0};
    for_rows(image, [&src, &count, width](_copyable_autobuf<float>& buf, int y) {
        src.read_scan(y, buf);
        std::int64_t n = 0;
        const float* p = buf.data();
        for (int x = 0; x < width; ++x, p += 3)
            if (std::max(p[0], std::max(p[1], p[2])) >= 0.999f) ++n;
        count += n;
    });
    // The limit uses integer division: 4000 x 3000 gives 1200, so 1201 bright pixels are needed. A
    // 50 x 50 image gives 0, so a single bright pixel is enough.
    const bool result = height > 0 && count > std::int64_t(width) * height / 10000;
    log_line(utils::_mformat("vov::raw::has_overlights: {0}") % (result ? 1 : 0), image);
    return result;
}

void blend_overlights(_generic_image& image, float factor) {
    const _generic_image& bitmap = image;
    VOV_ASSERT_AT(kBlendLine, bitmap.get_meta().get_colorspace().datacount() == 3);
    log_line(utils::_mformat("vov::raw::blend_overlights {0}") % factor, image);
    const auto& src = dynamic_cast<const _bitmap_image_source&>(image);
    auto& dst = dynamic_cast<_bitmap_image_dest&>(image);
    const int n = image.get_meta().get_width() * 3;
    const int width = image.get_meta().get_width();
    // Written as a negation so that a NaN factor also takes the clamping branch.
    if (!(factor < 1.0f)) {
        for_rows(image, [&, n](_copyable_autobuf<float>& buf, int y) {
            src.read_scan(y, buf);
            float* p = buf.data();
            // NaN becomes 1 and values above 1 are capped; values at or below 1 pass unchanged.
            for (int i = 0; i < n; ++i) p[i] = std::isnan(p[i]) ? 1.0f : std::min(p[i], 1.0f);
            dst.write_scan(y, buf);
        });
        return;
    }
    for_rows(image, [&, width, factor](_copyable_autobuf<float>& buf, int y) {
        src.read_scan(y, buf);
        float* p = buf.data();
        for (int x = 0; x < width; ++x, p += 3) {
            const float mx = std::max(p[0], std::max(p[1], p[2]));
            const float m = std::isnan(mx) ? 1.0f : std::min(mx, 1.0f);
            // Only pixels above the factor move. With factor 0.5 and m 0.75, t = (-0.25) / (-0.5)
            // = 0.5, so each channel becomes p * 0.5 + 0.5. At m = 1, t = 1 gives pure white, and
            // at m = factor, t = 0, so the blend starts without a jump. Because factor < 1, the
            // divisor is never zero.
            if (m > factor) {
                const float t = (factor - m) / (factor - 1.0f);
                for (int c = 0; c < 3; ++c) p[c] = p[c] * (1.0f - t) + t;
            }
        }
        dst.write_scan(y, buf);
    });
}

void apply_wb(_generic_image& image, const color::_ef& target) {
    const _generic_image& bitmap = image;
    VOV_ASSERT_AT(kApplyWbLine, bitmap.get_meta().get_colorspace().datacount() == 3);
    const auto& src = dynamic_cast<const _bitmap_image_source&>(image);
    auto& dst = dynamic_cast<_bitmap_image_dest&>(image);
    const std::vector<float> cw = white_tag(image.get_meta(), "Camera White");
    const float e = target.values[0] + cw[0];
    const float f = target.values[1] + cw[1];
    log_line(utils::_mformat("vov::raw::apply_wb ({0}, {1}), use ({2}, {3})") % target.values[0] %
                    target.values[1] % e % f,
                image);
    // For example, target (0, 0) with camera white (0.003, -0.004) sums to 0.007, which is under
    // 0.01, so the image is left as it is.
    if (std::fabs(e) + std::fabs(f) < 0.01f) return;

    // A single-pixel internal image with b 1 and chroma (e, f) is rendered into the image's colour
    // space with perceptual intent. Its RGB is the colour that the gains then make neutral.
    image::_internal_image white(new image::_internal_image_meta(1, 1, 1.0f));
    white.channelb().data()[0] = 1.0f;
    white.channele().data()[0] = e;
    white.channelf().data()[0] = f;
    _bitmap_image_common<float> rendered(
        new _bitmap_image_meta(1, 1, image.get_meta().get_colorspace().clone()));
    cmss::_cmss(true).convert_from_internal(white, rendered, cmss::RI_PERCEPTUAL);
    const float* rgb = rendered.get_raster().data();
    // A white that renders dark or out of range has no usable gains.
    for (int c = 0; c < 3; ++c)
        if (!(rgb[c] > 0.0f) || !std::isfinite(rgb[c])) return;
    // Each gain lifts its channel to the largest one: rgb (0.5, 0.8, 0.4) gives gains (1.6, 1, 2).
    // The largest channel keeps gain 1, and the checks above keep every divisor positive.
    const float mx = std::max(rgb[2], std::max(rgb[1], rgb[0]));
    const float gain[3] = {mx / rgb[0], mx / rgb[1], mx / rgb[2]};
    const int width = image.get_meta().get_width();
    for_rows(image, [&, width, gain0 = gain[0], gain1 = gain[1], gain2 = gain[2]](
                        _copyable_autobuf<float>& buf, int y) {
        src.read_scan(y, buf);
        float* p = buf.data();
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] *= gain0;
            p[1] *= gain1;
            p[2] *= gain2;
        }
        dst.write_scan(y, buf);
    });
}

_bitmap_image_common<float>* scale_bitmap(const _generic_image& image, float scale) {
    const int oldwidth = image.get_meta().get_width();
    const int oldheight = image.get_meta().get_height();
    // The checks come before any allocation. Width 3 at scale 0.2 passes (0.6 > 0) yet truncates
    // to w = 0, which gives an empty bitmap with no rows written.
    VOV_ASSERT_AT(kScaleWidthLine, oldwidth * scale > 0);
    VOV_ASSERT_AT(kScaleHeightLine, oldheight * scale > 0);
    log_line(utils::_mformat("vov::raw::scale_bitmap {0}") % scale, image);
    const auto& src = dynamic_cast<const _bitmap_image_source&>(image);
    const int w = int(oldwidth * scale);
    const int h = int(oldheight * scale);
    const auto& cs = image.get_meta().get_colorspace();
    auto meta = std::make_unique<_bitmap_image_meta>(w, h, cs.clone());
    image::_generic_image_meta::copy_meta(image.get_meta(), *meta);
    std::unique_ptr<_bitmap_image_common<float>> out;
    // Only the non-HDR type is kept; every other source gives a plain float bitmap.
    if (dynamic_cast<const _bitmap_image_float_nonhdr*>(&image))
        out.reset(new _bitmap_image_float_nonhdr(meta.release()));
    else
        out.reset(new _bitmap_image_common<float>(meta.release()));
    if (w > 0 && h > 0) {
        const int channels = cs.datacount();
        // One source row and one result row per copy of the lambda, each sized to its own width.
        _copyable_autobuf<float> in_proto(std::int64_t(oldwidth) * channels);
        _copyable_autobuf<float> out_proto(std::int64_t(w) * channels);
        auto* dst = out.get();
        threads::parallel_for_rows(
            g_task_controller_dummy, h,
            [&src, dst, oldwidth, oldheight, w, h, channels, in = std::move(in_proto),
             row = std::move(out_proto)](int y) mutable {
                // Nearest source row in 64 bits: with old height 1000 and h 250, row 3 reads
                // source row 12.
                src.read_scan(int(std::int64_t(y) * oldheight / h), in);
                for (int x = 0; x < w; ++x) {
                    // The same rule for columns: enlarging width 2 to 5 maps x 0..4 to source 0,
                    // 0, 0, 1, 1.
                    const std::int64_t sx = std::int64_t(x) * oldwidth / w;
                    for (int c = 0; c < channels; ++c)
                        row.data()[std::int64_t(x) * channels + c] = in.data()[sx * channels + c];
                }
                dst->write_scan(y, row);
            });
    }
    return out.release();
}

}  // namespace vov::raw
