/*
 * Implements the three-plane internal image (planes b, e, f, with B0 kept as a meta tag), checks
 * and clamps its value ranges, and provides row adapters to and from DEF colour. The Vav provider
 * decodes plane b to linear B once, in its constructor, using `_b2B` for the image's B0. The
 * recipient collects linear B, either in its own plane or in plane b itself. B0 is then fixed by
 * `set_B0` or `initialize_B0`, and the rows are encoded with `_B2b`. Encoding before a valid B0 is
 * set fails `check_B0`, because the recipient's constructors store -1. The DEF row classes wrap
 * these and convert one row per call between DEF and the separated B, e, f planes.
 */
#include "vivirovar/internal_image.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include <tbb/blocked_range.h>

#include "vivirovar/average.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/utils/block_passes.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::image {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/internal_image";

// 2^-23: the tolerance of the range check.
constexpr float kTolerance = 1.f / 8388608.f;
// The reference brightness of a picture without a single usable sample.
constexpr float kFallbackB0 = 0.0885232463f;

using plane = _raster_channel<float>;

// B0 of a finished image: finite and above 0 (a bad B0 makes b_max NaN or
// infinite and the planes' encoding meaningless).
void check_B0(float B0) {
    // A NaN fails this first check too, since `0 < NaN` is false; the second check then only
    // rejects +infinity.
    VOV_ASSERT_AT(728, 0.f < B0);
    const bool B0_is_finite = std::isfinite(B0);
    VOV_ASSERT_AT(729, B0_is_finite);
}

float b_max_for(float B0) { return color::_b2B(B0).b_max(); }

// Counts the samples out of range over [begin, end) of the three planes.
class _problem_finder {
public:
    // Used with `parallel_reduce`: the splitting constructor shares the arrays with a count of 0,
    // and `join` adds the counts.
    _problem_finder(float b_max, const float* b, const float* e, const float* f)
        : m_bmax(b_max), m_b(b), m_e(e), m_f(f) {}
    _problem_finder(_problem_finder& other, tbb::split)
        : m_bmax(other.m_bmax), m_b(other.m_b), m_e(other.m_e), m_f(other.m_f) {}

    void operator()(const tbb::blocked_range<std::int64_t>& range) {
        // e and f may go up to 1.01 times `get_max_ef()` either way, plus the tolerance.
        const float hi = 1.01f * color::get_max_ef(), lo = -hi;
        const float bmax = m_bmax;
        std::int64_t count = 0;
        for (std::int64_t i = range.begin(); i != range.end(); ++i) {
            const float b = m_b[i];
            count += b < 0.f;
            // Written as a negated `<=` so that a NaN in b also counts. Below 0 there is no
            // tolerance.
            count += !(b - bmax <= kTolerance);
        }
        for (const float* p : {m_e, m_f})
            for (std::int64_t i = range.begin(); i != range.end(); ++i) {
                const float v = p[i];
                // The second term counts NaN as well.
                count += (v - lo < -kTolerance) || !(v - hi <= kTolerance);
            }
        // Adds rather than assigns, because one body may be given several ranges.
        m_count += count;
    }
    void join(const _problem_finder& right) { m_count += right.m_count; }
    std::int64_t count() const { return m_count; }

private:
    float m_bmax;
    const float* m_b;
    const float* m_e;
    const float* m_f;
    std::int64_t m_count = 0;
};

// Clamps the samples out of range over [begin, end) and counts the changes.
class _problem_fixer {
public:
    // Clamps b to [0, `bmax`] and e, f to [-m, m], with no tolerance and no 1.01 margin.
    _problem_fixer(float b_max, float* b, float* e, float* f)
        : m_bmax(b_max), m_b(b), m_e(e), m_f(f) {}
    _problem_fixer(_problem_fixer& other, tbb::split)
        : m_bmax(other.m_bmax), m_b(other.m_b), m_e(other.m_e), m_f(other.m_f) {}

    void operator()(const tbb::blocked_range<std::int64_t>& range) {
        const float m = color::get_max_ef();
        const float bmax = m_bmax;
        std::int64_t count = 0;
        for (std::int64_t i = range.begin(); i != range.end(); ++i) {
            const float v = m_b[i];
            const bool low = v < 0.f, high = !(v <= bmax);  // NaN is high
            count += low + high;
            // A NaN gives `low` false and `high` true, so it becomes `bmax`. `low` and `high`
            // never both hold, since `bmax` > 0.
            m_b[i] = low ? 0.f : high ? bmax : v;
        }
        for (float* p : {m_e, m_f})
            for (std::int64_t i = range.begin(); i != range.end(); ++i) {
                const float v = p[i];
                const bool low = v < -m, high = !low && !(v <= m);
                count += low + high;
                // A NaN in e or f becomes m.
                p[i] = low ? -m : high ? m : v;
            }
        m_count += count;
    }
    void join(const _problem_fixer& right) { m_count += right.m_count; }
    std::int64_t count() const { return m_count; }

private:
    float m_bmax;
    float* m_b;
    float* m_e;
    float* m_f;
    std::int64_t m_count = 0;
};

template <class Body>
void reduce_over(std::int64_t size, Body& body) {
    // An empty image skips the reduction, and the count stays 0.
    if (size <= 0) return;
    threads::parallel_reduce(tbb::blocked_range<std::int64_t>(0, size, 1), body);
}

}  // namespace

std::string get_meta_B0() { return VOV_META_B0; }

// ---------------------------------------------------------------------------
// _internal_image_meta

_internal_image_meta::_internal_image_meta(int width, int height, float B0)
    : _generic_image_meta(width, height) {
    // Every new internal image starts with a B0 tag.
    put_tag(VOV_META_B0, _meta_tag_write_float::create_tag(B0));
}

_internal_image_meta::~_internal_image_meta() = default;

const color::_colorspace& _internal_image_meta::get_colorspace() const {
    // Made on first use and kept for the life of the process; the static's
    // initialisation is safe when two threads ask first at once.
    static const color::_colorspace* const g_colorspace = color::_colorspace_Vav::create();
    return *g_colorspace;
}

// ---------------------------------------------------------------------------
// _internal_image

_internal_image::_internal_image(_internal_image_meta* meta)
    : _generic_image(meta, IMGTYPE_INTERNAL),
      m_b(get_meta().get_width(), get_meta().get_height()),
      m_e(get_meta().get_width(), get_meta().get_height()),
      m_f(get_meta().get_width(), get_meta().get_height()) {
    // The planes are already built from the meta size when this runs.
    VOV_ASSERT_AT(98, ( get_width() > 0 ) && ( get_height() > 0 ));
}

_internal_image::_internal_image(_internal_image_meta* meta, _unset unset)
    : _generic_image(meta, IMGTYPE_INTERNAL),
      m_b(get_meta().get_width(), get_meta().get_height(), unset),
      m_e(get_meta().get_width(), get_meta().get_height(), unset),
      m_f(get_meta().get_width(), get_meta().get_height(), unset) {
    VOV_ASSERT_AT(98, ( get_width() > 0 ) && ( get_height() > 0 ));
}

_internal_image::_internal_image(_internal_image_meta* meta, _overwritten overwritten)
    : _generic_image(meta, IMGTYPE_INTERNAL),
      m_b(get_meta().get_width(), get_meta().get_height(), overwritten),
      m_e(get_meta().get_width(), get_meta().get_height(), overwritten),
      m_f(get_meta().get_width(), get_meta().get_height(), overwritten) {
    VOV_ASSERT_AT(98, ( get_width() > 0 ) && ( get_height() > 0 ));
}

_internal_image::~_internal_image() = default;

color::_vav _internal_image::get_vav(int x, int y) const {
    // 64-bit index, because width·height can exceed int: 50000 x 50000 = 2.5e9.
    const std::int64_t i = std::int64_t(y) * get_width() + x;
    return color::_vav(m_b.data()[i], m_e.data()[i], m_f.data()[i]);
}

float _internal_image::get_B0() const {
    return _meta_tag_read_float::get(get_meta().get_tag(VOV_META_B0));
}

// Keeps the meta's size tags in step with the planes after a resize.
void _internal_image::set_size_tags(int width, int height) {
    get_image_meta().put_tag(VOV_META_WIDTH, _meta_tag_write_int::create_tag(width));
    get_image_meta().put_tag(VOV_META_HEIGHT, _meta_tag_write_int::create_tag(height));
}

void _internal_image::resize_raster(int new_width, int new_height) {
    VOV_ASSERT_AT(147, 0 != new_width);
    VOV_ASSERT_AT(148, 0 != new_height);
    // Planes are resized only when the size changes, but they are zeroed in either case.
    if (new_width != get_width() || new_height != get_height()) {
        m_b.resize(new_width, new_height);
        m_e.resize(new_width, new_height);
        m_f.resize(new_width, new_height);
    }
    for (plane* p : {&m_b, &m_e, &m_f}) std::fill_n(p->data(), std::max(p->size(), 1), 0.f);
    set_size_tags(new_width, new_height);
}

// The checks of both forms that take new planes, in their order.
static void check_new_planes(int new_width, int new_height, const plane& new_chnb, const plane& new_chne,
                      const plane& new_chnf) {
    VOV_ASSERT_AT(186, 0 != new_width);
    VOV_ASSERT_AT(187, 0 != new_height);
    VOV_ASSERT_AT(188, new_width == new_chnb.width());
    VOV_ASSERT_AT(189, new_width == new_chne.width());
    VOV_ASSERT_AT(190, new_width == new_chnf.width());
    VOV_ASSERT_AT(191, new_height == new_chnb.height());
    VOV_ASSERT_AT(192, new_height == new_chne.height());
    VOV_ASSERT_AT(193, new_height == new_chnf.height());
}

void _internal_image::resize_raster(int new_width, int new_height, const plane& new_chnb,
                                    const plane& new_chne, const plane& new_chnf) {
    // All checks run before anything changes, so a refused call leaves the image as it was.
    check_new_planes(new_width, new_height, new_chnb, new_chne, new_chnf);
    if (new_width != get_width() || new_height != get_height()) {
        m_b.resize(new_width, new_height);
        m_e.resize(new_width, new_height);
        m_f.resize(new_width, new_height);
    }
    // Taken after the resize: all three planes and all three sources have the same size.
    const std::size_t bytes = std::size_t(m_b.size()) * sizeof(float);
    // A source may be a plane of this image: planes never share memory, so
    // it is either the target itself or apart from it.
    const std::pair<plane*, const plane*> copies[3] = {
        {&m_b, &new_chnb}, {&m_e, &new_chne}, {&m_f, &new_chnf}};
    for (const auto& [to, from] : copies)
        if (to->data() != from->data()) utils::copy_block(to->data(), from->data(), bytes);
    set_size_tags(new_width, new_height);
}

void _internal_image::resize_raster(int new_width, int new_height, plane&& new_chnb,
                                    plane&& new_chne, plane&& new_chnf) {
    check_new_planes(new_width, new_height, new_chnb, new_chne, new_chnf);
    // No copy is made: the image takes the planes, and the caller's planes are moved-from.
    m_b = std::move(new_chnb);
    m_e = std::move(new_chne);
    m_f = std::move(new_chnf);
    set_size_tags(new_width, new_height);
}

bool _internal_image::is_valid() const {
    const float B0 = get_B0();
    check_B0(B0);
    _problem_finder finder(b_max_for(B0), m_b.data(), m_e.data(), m_f.data());
    // Counts in 64 bits over all pixels. An empty image counts as valid once B0 passes.
    reduce_over(std::int64_t(get_width()) * get_height(), finder);
    return finder.count() == 0;
}

std::int64_t _internal_image::fix() {
    const float B0 = get_B0();
    check_B0(B0);
    _problem_fixer fixer(b_max_for(B0), m_b.data(), m_e.data(), m_f.data());
    // Returns the number of samples changed, and 0 when nothing was out of the exact bounds.
    reduce_over(std::int64_t(get_width()) * get_height(), fixer);
    return fixer.count();
}

// ---------------------------------------------------------------------------
// Row interfaces

_DEF_row_provider::~_DEF_row_provider() = default;
_DEF_row_recipient::~_DEF_row_recipient() = default;

_internal_image_Vav_provider::_internal_image_Vav_provider(const _internal_image& image)
    : m_image(&image), m_B(image.get_width(), image.get_height(), plane::_uninitialized{}) {
    VOV_ASSERT_AT(532, 0.f < image.get_B0());
    const float B0 = image.get_B0();
    const bool B0_is_finite = std::isfinite(B0);
    VOV_ASSERT_AT(533, B0_is_finite);
    const color::_b2B conv(B0);
    const float* b = image.channelb().data();
    float* B = m_B.data();
    // _vav2Vav: the whole plane as one flat array, no progress.
    threads::parallel_for_limits(tbb::blocked_range<int>(0, m_B.size(), 1),
                                 [b, B, &conv](const tbb::blocked_range<int>& r) {
                                     // Each range converts a contiguous run of samples of b into
                                     // B.
                                     conv(b + r.begin(), B + r.begin(), r.end() - r.begin());
                                 });
}

_internal_image_Vav_recipient::_internal_image_Vav_recipient(_internal_image& image)
    : m_image(&image), m_B(image.get_width(), image.get_height()) {
    // -1 is a placeholder that `check_B0` refuses, so `set_B0` or `initialize_B0` must set a real
    // B0 before encoding.
    _update_B0_meta(-1.f);
}

_internal_image_Vav_recipient::_internal_image_Vav_recipient(_internal_image& image,
                                                             _internal_image::_unset unset)
    : m_image(&image), m_B(0, 0, unset), m_in_place(true) {
    _update_B0_meta(-1.f);
}

void _internal_image_Vav_recipient::_update_B0_meta(float B0) {
    m_image->get_image_meta().put_tag(VOV_META_B0, _meta_tag_write_float::create_tag(B0));
}

void _internal_image_Vav_recipient::set_B0(float B0, _task_controller& ctl) {
    // Checked before the tag changes: a refused B0 leaves the image as it was.
    VOV_ASSERT(!m_encoded);
    check_B0(B0);
    _update_B0_meta(B0);
    _refresh_vav_data(ctl);
}

void _internal_image_Vav_recipient::initialize_B0(_task_controller& ctl) {
    VOV_ASSERT(!m_encoded);
    // Half the progress goes to choosing B0 and half to encoding.
    _task_controller_scaled choose(ctl, 0.f, 0.5f);
    const float B0 = _heuristic_B0(choose);
    _update_B0_meta(B0);
    _task_controller_scaled encode(ctl, 0.5f, 1.f);
    _refresh_vav_data(encode);
}

float _internal_image_Vav_recipient::_heuristic_B0(_task_controller& ctl) const {
    // Radius is 1% of the shorter side, clamped to [3, 10]. Example: 4000 x 3000 gives 30, hence
    // 10; 200 x 100 gives 1, hence 3.
    float r = float(std::min(get_width(), get_height())) * 0.01f;
    r = std::min(r, 10.f);
    r = std::max(r, 3.f);
    const float smallest = smallest_gauss_average(
        m_in_place ? m_image->channelb() : m_B, ctl, r);
    // Any result not below infinity, whether infinite or NaN, takes the fallback.
    return smallest < INFINITY ? smallest : kFallbackB0;
}

void _internal_image_Vav_recipient::_refresh_vav_data(_task_controller& ctl) {
    const float B0 = m_image->get_B0();
    check_B0(B0);
    const color::_B2b conv(B0);
    // Encoded in place once, the linear values are gone.
    VOV_ASSERT(!m_encoded);
    // Only an in-place recipient is marked encoded, since encoding overwrites its linear values. A
    // separate `m_B` keeps them, so it can be encoded again with another B0.
    m_encoded = m_in_place;
    const plane& linear = m_in_place ? m_image->channelb() : m_B;
    const float* B = linear.data();
    float* b = m_image->channelb().data();
    const int width = linear.width();
    // _Vav2vav: one row per tick (in place when B is plane b).
    threads::parallel_for_rows(ctl, linear.height(), [=, &conv](int r) {
        const std::ptrdiff_t offset = std::ptrdiff_t(r) * width;
        conv(B + offset, b + offset, width);
    });
}

_internal_image_DEF_row_provider::_internal_image_DEF_row_provider(const _internal_image& image)
    : m_owned(std::make_unique<_internal_image_Vav_provider>(image)), m_pVav(m_owned.get()) {
    VOV_ASSERT_AT(772, 0 < m_pVav->get_width());
    VOV_ASSERT_AT(773, 0 < m_pVav->get_height());
}

_internal_image_DEF_row_provider::_internal_image_DEF_row_provider(
    const _internal_image_Vav_provider& provider)
    : m_pVav(&provider) {
    VOV_ASSERT_AT(783, 0 < m_pVav->get_width());
    VOV_ASSERT_AT(784, 0 < m_pVav->get_height());
}

_internal_image_DEF_row_provider::~_internal_image_DEF_row_provider() = default;

void _internal_image_DEF_row_provider::get_DEF_row(int row,
                                                   utils::_autobuf<color::_DEF>& out) const {
    const int height = m_pVav->get_height();
    VOV_ASSERT_AT(795, ( 0 <= row ) && ( row < height ));
    const int width = m_pVav->get_width();
    // `out` must hold at least one row. A converter is built on every call.
    VOV_ASSERT_AT(796, width <= out.size());
    const color::_colorconverter conv(color::G_CCS_Vav, color::G_CCS_DEF);
    conv.separated_to_color(m_pVav->channelB().row_begin(row), m_pVav->channele().row_begin(row),
                            m_pVav->channelf().row_begin(row), out.data(), width, -1.f);
}

void _internal_image_DEF_row_provider::get_DEF(int row, float* dst, long stride) const {
    const int height = m_pVav->get_height();
    VOV_ASSERT_AT(820, ( 0 <= row ) && ( row < height ));
    const color::_colorconverter conv(color::G_CCS_Vav, color::G_CCS_DEF);
    // Writes interleaved samples to `dst` with the caller's stride; `dst` has no size check here.
    conv.separated_to_interleaved(m_pVav->channelB().row_begin(row),
                                  m_pVav->channele().row_begin(row),
                                  m_pVav->channelf().row_begin(row), dst, stride,
                                  m_pVav->get_width(), -1.f);
}

_internal_image_DEF_row_recipient::_internal_image_DEF_row_recipient(_internal_image& image)
    : m_recipient(image), m_DEF2Vav(color::G_CCS_DEF, color::G_CCS_Vav),
      m_width(image.get_width()), m_height(image.get_height()) {}

_internal_image_DEF_row_recipient::_internal_image_DEF_row_recipient(
    _internal_image& image, _internal_image::_unset unset)
    : m_recipient(image, unset), m_DEF2Vav(color::G_CCS_DEF, color::G_CCS_Vav),
      m_width(image.get_width()), m_height(image.get_height()) {}

void _internal_image_DEF_row_recipient::set_DEF_row(int row,
                                                    const utils::_autobuf<color::_DEF>& in) {
    VOV_ASSERT_AT(858, ( 0 <= row ) && ( row < m_height ));
    // `in` must hold at least `m_width` entries.
    VOV_ASSERT_AT(859, m_width <= in.size());
    float* f = m_recipient.channelf().row_begin(row);
    float* e = m_recipient.channele().row_begin(row);
    float* B = m_recipient.channelB().row_begin(row);
    m_DEF2Vav.color_to_separated(in.data(), B, e, f, m_width, -1.f);
}

void _internal_image_DEF_row_recipient::set_DEF(int row, const float* src, long stride) {
    VOV_ASSERT_AT(880, ( 0 <= row ) && ( row < m_height ));
    float* f = m_recipient.channelf().row_begin(row);
    float* e = m_recipient.channele().row_begin(row);
    float* B = m_recipient.channelB().row_begin(row);
    // Reads interleaved samples from `src` with the caller's stride into the B, e and f rows.
    m_DEF2Vav.interleaved_to_separated(src, stride, B, e, f, m_width, -1.f);
}

}  // namespace vov::image
