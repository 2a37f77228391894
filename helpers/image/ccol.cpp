#include "helpers/image/ccol.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include <tbb/enumerable_thread_specific.h>

#include "helpers/image/angle.h"
#include "vivirovar/color.h"
#include "vivirovar/internal_image.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::ccol {

namespace {

constexpr const char* kSource = "helpers/image/ccol";

constexpr const char* kOutsideGamut = "Can't add point outside of gamut";
constexpr const char* kChoosePoint = "Try choose another point";

// The smallest spacing of two sources in (e, f), and how many times the
// distance a pair's destination has moved another source must keep.
constexpr float kMinSourceSpacing = 0.1f;
constexpr float kSpacingPerMove = 2.f;
// A destination reaches half way to white or to the nearest other source,
// never further than this.
constexpr float kReachShare = 0.5f;
constexpr float kMaxReach = 1.f;

// Log brightness of the picture's allowed region, of the rest of the gamut
// and of what lies outside it.
constexpr float kAllowedB = 1.f;
constexpr float kRefusedB = 0.1f;
constexpr float kOutsideB = 0.001f;

// The circle round a source sampled by the limit queries.
constexpr int kCircleSamples = 360;

const float kPi = std::acos(-1.f);
const float kTwoPi = 2.f * std::acos(-1.f);

// A point with an infinite or NaN coordinate is no point of the plane.
bool in_gamut(const _c::_ch& p) { return p.c <= 1.f && std::isfinite(p.c) && std::isfinite(p.h); }
bool in_gamut(const _c::_ef& q) {
    return std::isfinite(q.e) && std::isfinite(q.f) && in_gamut(_c::_ch(q));
}

// a in [-pi, pi); NaN for an infinite or NaN a.
float clip_pi(float a) { return helpers::wrap_angle(a, -kPi, kTwoPi); }

// One colour converted through the model at log brightness 1.
color::_colorbase convert(const color::_colorbase& from, int to) {
    color::_colorbase out(to, 0.f, 0.f, 0.f);
    out.set(from, -1.f);
    return out;
}

// The pair's source as a point of the chroma plane.
struct _plane_point {
    float x;
    float y;
};
_plane_point on_plane(const _c::_ch& p) { return {p.c * std::cos(p.h), p.c * std::sin(p.h)}; }

// A float pixel coordinate truncated toward zero, kept within int (NaN lands
// far outside any picture).
int to_pixel(float v) {
    constexpr float kLimit = static_cast<float>(INT_MAX / 2);
    if (!(v > -kLimit)) return -static_cast<int>(kLimit);
    if (v > kLimit) return static_cast<int>(kLimit);
    return static_cast<int>(v);
}

// The circle of radius R round s in (e, f), sampled at `count` angles k 2pi /
// 360 and expressed as (c, h) pairs, interleaved.
std::vector<float> circle_ch(const _c::_ef& s, float R, int count) {
    std::vector<float> points(2 * static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const float theta = static_cast<float>(k) * kTwoPi / static_cast<float>(kCircleSamples);
        points[2 * k] = s.e + R * std::cos(theta);
        points[2 * k + 1] = s.f + R * std::sin(theta);
    }
    const color::_colorconverter to_ch(color::G_CCS_ef, color::G_CCS_ch);
    to_ch.interleaved_to_interleaved(points.data(), 8, points.data(), 8, count, -1.f);
    return points;
}

// The row buffers and converter of one thread filling a picture n wide.
struct _row_scratch {
    explicit _row_scratch(std::size_t n)
        : b(n), c(n), h(n), to_vav(color::G_CCS_bch, color::G_CCS_vav) {}
    std::vector<float> b, c, h;
    color::_colorconverter to_vav;
};
using _thread_scratch = tbb::enumerable_thread_specific<_row_scratch>;

// Fills whole rows of an allowed-destination picture with the scratch of the
// thread it runs on (pieces may be single rows: nothing is made per piece);
// each piece goes to `filled` (when given) once done.
class _image_computer {
public:
    _image_computer(const _c& set, std::size_t idx, int n, float S, image::_internal_image& picture,
                    _thread_scratch& scratch, const std::function<void(int, int)>* filled)
        : m_n(n), m_step(n > 1 ? S / static_cast<float>(n - 1) : 0.f),
          m_source(set.get_source(idx)), m_source_ef(m_source),
          m_reach(set.allowed_destination_radius(idx)),
          m_b(picture.channelb().data()), m_e(picture.channele().data()),
          m_f(picture.channelf().data()), m_scratch(&scratch), m_filled(filled) {
        // A picture of one pixel shows the source itself.
        const _plane_point centre = on_plane(m_source);
        const float half = n > 1 ? S / 2.f : 0.f;
        m_left = centre.x - half;
        m_top = centre.y + half;
    }

    void operator()(const tbb::blocked_range<int>& rows) const {
        // Nothing below waits on the pool, so no other piece runs on this
        // thread while the scratch is in use.
        _row_scratch& s = m_scratch->local();
        for (int t = rows.begin(); t != rows.end(); ++t) fill_row(t, s.b, s.c, s.h, s.to_vav);
        if (m_filled) (*m_filled)(rows.begin(), rows.end());
    }

private:
    void fill_row(int t, std::vector<float>& b, std::vector<float>& c, std::vector<float>& h,
                  const color::_colorconverter& to_vav) const {
        const std::size_t n = static_cast<std::size_t>(m_n);
        const float y = m_top - static_cast<float>(t) * m_step;
        for (std::size_t i = 0; i < n; ++i) {
            const float x = static_cast<float>(i) * m_step + m_left;
            const float r = std::sqrt(x * x + y * y);
            const bool inside = in_gamut(_c::_ch(r, 0.f));
            b[i] = inside ? kAllowedB : kOutsideB;
            c[i] = inside ? r : 0.f;
            h[i] = inside ? std::atan2(y, x) : 0.f;
        }
        const std::size_t offset = static_cast<std::size_t>(t) * n;
        float* b_row = m_b + offset;
        float* e_row = m_e + offset;
        float* f_row = m_f + offset;
        to_vav.separated_to_separated(b.data(), c.data(), h.data(), b_row, e_row, f_row, m_n, -1.f);
        // The row's (e, f) are the points' own chromaticities, the very
        // values destination_allowed() measures from the source; inside the
        // gamut the only test left is the reach.
        for (std::size_t i = 0; i < n; ++i) {
            if (b[i] != kAllowedB) {
                b_row[i] = kOutsideB;
                continue;
            }
            const _c::_ef q(e_row[i], f_row[i]);
            b_row[i] = (q - m_source_ef).length() <= m_reach ? kAllowedB : kRefusedB;
        }
    }

    int m_n;
    float m_step;
    _c::_ch m_source;
    _c::_ef m_source_ef;
    float m_reach;
    float m_left = 0.f;
    float m_top = 0.f;
    float* m_b;
    float* m_e;
    float* m_f;
    _thread_scratch* m_scratch;
    const std::function<void(int, int)>* m_filled;
};

}  // namespace

_c::_ef::_ef(const _ch& p) {
    const color::_colorbase vav = convert(color::_bch(1.f, p.c, p.h), color::G_CCS_vav);
    e = vav.values[1];
    f = vav.values[2];
}

float _c::_ef::length() const { return std::sqrt(e * e + f * f); }

_c::_ch::_ch(const _ef& q) {
    const color::_colorbase bch = convert(color::_vav(1.f, q.e, q.f), color::G_CCS_bch);
    c = bch.values[1];
    h = bch.values[2];
}

const _c::_ch& _c::get_source(std::size_t idx) const {
    VOV_ASSERT(idx < size());
    return m_sources[idx];
}

const _c::_ch& _c::get_destination(std::size_t idx) const {
    VOV_ASSERT(idx < size());
    return m_destinations[idx];
}

bool _c::source_allowed(const _ch& p, std::size_t skip) const {
    const _ef q(p);
    if (!in_gamut(q)) return false;
    bool allowed = true;
    for (std::size_t i = 0; i < size(); ++i) {
        if (i == skip) continue;
        const _ef s(m_sources[i]);
        const _ef d(m_destinations[i]);
        const float D = (q - s).length();
        const float L = (d - s).length();
        if (D < kMinSourceSpacing || D < kSpacingPerMove * L) allowed = false;
    }
    return allowed;
}

float _c::allowed_destination_radius(std::size_t idx) const {
    VOV_ASSERT(idx < m_destinations.size());
    const _ef s(m_sources[idx]);
    float r = std::min(kReachShare * (s - _ef()).length(), kMaxReach);
    for (std::size_t j = 0; j < size(); ++j)
        if (j != idx) r = std::min(r, kReachShare * (_ef(m_sources[j]) - s).length());
    return r;
}

bool _c::destination_allowed(const _ch& p, std::size_t idx) const {
    const float reach = allowed_destination_radius(idx);
    const _ef q(p);
    if (!in_gamut(q)) return false;
    return (q - _ef(m_sources[idx])).length() <= reach;
}

std::vector<_c::_ch> _c::get_destination_limits_ch(std::size_t idx) const {
    const float R = allowed_destination_radius(idx);
    const _ch& source = m_sources[idx];
    const std::vector<float> ch = circle_ch(_ef(source), R, kCircleSamples);
    float c_min = 3.f, c_max = 0.f, dh_min = 3.f, dh_max = 0.f;
    for (int k = 0; k < kCircleSamples; ++k) {
        const float ck = ch[2 * k];
        const float dh = clip_pi(ch[2 * k + 1] - source.h);
        c_min = std::min(c_min, ck);
        c_max = std::max(c_max, ck);
        dh_min = std::min(dh_min, dh);
        dh_max = std::max(dh_max, dh);
    }
    return {_ch(c_min, source.h + dh_min), _ch(c_max, source.h + dh_max)};
}

std::vector<float> _c::get_destination_limits_h(std::size_t idx, float c) const {
    const float R = allowed_destination_radius(idx);
    const _ch& source = m_sources[idx];
    const std::vector<float> ch = circle_ch(_ef(source), R, kCircleSamples + 1);
    float lowest = 10.f, highest = -10.f;
    for (int k = 0; k < kCircleSamples; ++k) {
        const float c0 = ch[2 * k], c1 = ch[2 * k + 2];
        if (!(std::min(c0, c1) <= c && c <= std::max(c0, c1))) continue;
        const float dh0 = clip_pi(ch[2 * k + 1] - source.h);
        const float dh1 = clip_pi(ch[2 * k + 3] - source.h);
        const float t = std::fabs(c0 - c1) > FLT_EPSILON ? (c - c0) / (c1 - c0) : 0.5f;
        const float dh = dh0 + t * (dh1 - dh0);
        lowest = std::min(lowest, dh);
        highest = std::max(highest, dh);
    }
    if (lowest > 4.f || highest < -4.f)
        brxthrowif_impl<_brxerror_bad_argument>(kSource, __LINE__, "Bad chroma");
    return {source.h + lowest, source.h + highest};
}

std::vector<float> _c::get_destination_limits_c(std::size_t idx, float h) const {
    const float R = allowed_destination_radius(idx);
    const std::vector<float> ch = circle_ch(_ef(m_sources[idx]), R, kCircleSamples + 1);
    float lowest = 3.f, highest = -1.f;
    for (int k = 0; k < kCircleSamples; ++k) {
        const float c0 = ch[2 * k], c1 = ch[2 * k + 2];
        const float d0 = clip_pi(ch[2 * k + 1] - h);
        const float d1 = clip_pi(ch[2 * k + 3] - h);
        if (!((d0 <= 0.f && 0.f < d1) || (d1 <= 0.f && 0.f < d0))) continue;
        const float c_at = c0 + (c1 - c0) * (0.f - d0) / (d1 - d0);
        lowest = std::min(lowest, c_at);
        highest = std::max(highest, c_at);
    }
    if (lowest > 1.f || highest < 0.f)
        brxthrowif_impl<_brxerror_bad_argument>(kSource, __LINE__, "Bad hue");
    return {lowest, highest};
}

_c::_screen _c::convert_destination_coords(std::size_t idx, int n, const _ch& p) const {
    VOV_ASSERT(idx < m_sources.size());
    const float S = m_view_size;
    const _plane_point s = on_plane(m_sources[idx]);
    const _plane_point q = on_plane(p);
    const float dx = q.x - s.x;
    const float dy = q.y - s.y;
    const float side = static_cast<float>(n - 1);
    return {to_pixel(side * (S / 2.f + dx) / S + 0.5f), to_pixel((S / 2.f - dy) * side / S + 0.5f)};
}

_c::_ch _c::convert_destination_coords(std::size_t idx, int n, const _screen& pixel) const {
    VOV_ASSERT(idx < m_sources.size());
    const float S = m_view_size;
    const float step = n > 1 ? S / static_cast<float>(n - 1) : 0.f;
    const float half = n > 1 ? S / 2.f : 0.f;
    const _plane_point s = on_plane(m_sources[idx]);
    const float x = static_cast<float>(pixel.x) * step + (s.x - half);
    const float y = (s.y + half) - static_cast<float>(pixel.y) * step;
    return {std::sqrt(x * x + y * y), std::atan2(y, x)};
}

image::_internal_image* _c::create_allowed_destination_image(std::size_t idx, int n, float B0) const {
    VOV_ASSERT(idx < m_sources.size());
    std::unique_ptr<image::_internal_image> picture(new_allowed_destination_image(n, B0));
    fill_allowed_destination_image(idx, *picture, nullptr);
    return picture.release();
}

image::_internal_image* _c::new_allowed_destination_image(int n, float B0) {
    // Every sample of every row is written by the filling before anyone
    // reads one: the planes start unset, possibly in an earlier picture's
    // memory.
    return new image::_internal_image(new image::_internal_image_meta(n, n, B0),
                                      image::_internal_image::_overwritten());
}

void _c::fill_allowed_destination_image(std::size_t idx, image::_internal_image& picture,
                                        const std::function<void(int, int)>& filled) const {
    VOV_ASSERT(idx < m_sources.size());
    const int n = picture.get_width();
    VOV_ASSERT(picture.get_height() == n);
    _thread_scratch scratch(static_cast<std::size_t>(n));
    const _image_computer computer(*this, idx, n, m_view_size, picture, scratch,
                                   filled ? &filled : nullptr);
    threads::parallel_for_limits(tbb::blocked_range<int>(0, n, 1), computer);
}

std::size_t _c::add_source(const _ch& p) {
    if (!in_gamut(p)) brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, kOutsideGamut, kChoosePoint);
    if (!source_allowed(p))
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, "Can't add point at unallowable position",
                                           kChoosePoint);
    m_sources.push_back(p);
    try {
        m_destinations.push_back(p);
    } catch (...) {
        m_sources.pop_back();
        throw;
    }
    return size() - 1;
}

void _c::set_source(std::size_t idx, const _ch& p) {
    VOV_ASSERT(idx < size());
    if (!in_gamut(p)) brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, kOutsideGamut, kChoosePoint);
    if (!source_allowed(p, idx))
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, "Can't set point at unallowable position",
                                           kChoosePoint);
    m_sources[idx] = p;
    m_destinations[idx] = p;
}

void _c::set_destination(std::size_t idx, const _ch& p) {
    if (!in_gamut(p)) brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, kOutsideGamut, kChoosePoint);
    if (!destination_allowed(p, idx))
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__,
                                           "Destination point conflicts with previously defined",
                                           "Choose another point");
    m_destinations[idx] = p;
}

void _c::remove_pair(std::size_t idx) {
    VOV_ASSERT(idx < size());
    const auto at = static_cast<std::ptrdiff_t>(idx);
    m_sources.erase(m_sources.begin() + at);
    m_destinations.erase(m_destinations.begin() + at);
}

}  // namespace vov::ccol
