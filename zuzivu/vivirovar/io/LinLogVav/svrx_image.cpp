/*
 * Builds the sVav pyramid images: float planes that are owned or wrapped, 3x block averaging down,
 * two-pass 3x upsizing, integer levels sized into a pyramid, and range statistics over them.
 * rule_of maps each output index to a source sample and an _op, and apply<Op> holds the
 * expressions. The vertical pass (through apply_rows) and upsize_line_3x both call apply<Op>, so
 * the column pass runs first and the line pass then finishes each of its rows. _svrx_scheme sizes
 * the levels from coarse to fine, and _svrx_stats scans them in parallel pieces.
 */
#include "vivirovar/io/LinLogVav/svrx_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::iVav {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/svrx_image";

// ---------------------------------------------------------------------------
// The 3x upsizing rule. Output r of a line of n samples comes from source
// sample k = r / 3 and its neighbours a = in[k - 1], b = in[k], c = in[k + 1]
// (K = (n - 1) / 3 is the last source sample):
//   k = 0:          b - d, b, b + d with d = (c - b) / 3
//   0 < k < K:      b + u - v, b - 2u, b + u + v with u = (a + c - 2b) / 54,
//                   v = (c - a) / 6
//   k = K, n % 3 0: b - d, b, b + d with d = (b - a) / 3
//          n % 3 1: b
//          n % 3 2: b - d, b + d with d = (b - a) / 5
// Each group averages to b. The line and the column passes share these
// expressions, so both give the same bits.

inline float first_d(float b, float c) { return (c - b) * 0.33333334f; }
// The second difference over 54 bends the group: the outer outputs gain u and the middle one loses
// 2u, so the three still sum to 3b.
inline float mid_u(float a, float b, float c) { return (a + c - 2.0f * b) * _vav_image_t::C1; }
// v is added to the right output and taken from the left, so it cancels in the mean. Example: a =
// 0, b = 3, c = 9 gives u = 3/54 and v = 1.5, so the outputs are about 1.556, 2.889 and 4.556,
// which average 3.
inline float mid_v(float a, float c) { return (c - a) * _vav_image_t::C2; }
inline float last3_d(float a, float b) { return (b - a) * 0.33333334f; }
// With two outputs, -d and +d keep the pair's mean at b.
inline float last2_d(float a, float b) { return (b - a) * 0.2f; }

enum class _op { first_lo, copy, first_hi, mid0, mid1, mid2, last3_lo, last3_hi, last2_lo, last2_hi };

struct _rule {
    int k;
    _op op;
};

// The first group is tested before the last, and with n >= 4 (K >= 1) the two never coincide.
// Example: n = 10 gives K = 3; r = 4 gives k = 1 and phase 1, so mid1; r = 9 gives k = K with n %
// 3 == 1, so copy.
_rule rule_of(int r, int n) {
    const int k = r / 3, phase = r % 3, K = (n - 1) / 3;
    if (k == 0) return {k, phase == 0 ? _op::first_lo : phase == 1 ? _op::copy : _op::first_hi};
    if (k < K) return {k, phase == 0 ? _op::mid0 : phase == 1 ? _op::mid1 : _op::mid2};
    // Because r < n, the phase stays inside the last group. For n % 3 == 2 the last r is 3K + 1,
    // so the default case sees only phase 0 or 1.
    switch (n % 3) {
    case 0: return {k, phase == 0 ? _op::last3_lo : phase == 1 ? _op::copy : _op::last3_hi};
    case 1: return {k, _op::copy};
    default: return {k, phase == 0 ? _op::last2_lo : _op::last2_hi};
    }
}

// if constexpr leaves one expression per instantiation, so the loops over samples carry no branch.
// Arguments that an Op does not read are ignored.
template <_op Op>
inline float apply(float a, float b, float c) {
    if constexpr (Op == _op::first_lo) return b - first_d(b, c);
    if constexpr (Op == _op::copy) return b;
    if constexpr (Op == _op::first_hi) return b + first_d(b, c);
    if constexpr (Op == _op::mid0) return b + mid_u(a, b, c) - mid_v(a, c);
    if constexpr (Op == _op::mid1) return b - 2.0f * mid_u(a, b, c);
    if constexpr (Op == _op::mid2) return b + mid_u(a, b, c) + mid_v(a, c);
    if constexpr (Op == _op::last3_lo) return b - last3_d(a, b);
    if constexpr (Op == _op::last3_hi) return b + last3_d(a, b);
    if constexpr (Op == _op::last2_lo) return b - last2_d(a, b);
    if constexpr (Op == _op::last2_hi) return b + last2_d(a, b);
}

template <_op Op>
void apply_rows(const float* a, const float* b, const float* c, float* out, int count) {
    for (int x = 0; x < count; ++x) out[x] = apply<Op>(a[x], b[x], c[x]);
}

// out[x] for x < count from the source rows k - 1, k, k + 1 (rows that the
// rule does not read may be passed as b).
void apply_rows(_op op, const float* a, const float* b, const float* c, float* out, int count) {
    // One switch per row selects the template, so the expression is not chosen again for each
    // sample.
    switch (op) {
    case _op::first_lo: return apply_rows<_op::first_lo>(a, b, c, out, count);
    case _op::copy: return apply_rows<_op::copy>(a, b, c, out, count);
    case _op::first_hi: return apply_rows<_op::first_hi>(a, b, c, out, count);
    case _op::mid0: return apply_rows<_op::mid0>(a, b, c, out, count);
    case _op::mid1: return apply_rows<_op::mid1>(a, b, c, out, count);
    case _op::mid2: return apply_rows<_op::mid2>(a, b, c, out, count);
    case _op::last3_lo: return apply_rows<_op::last3_lo>(a, b, c, out, count);
    case _op::last3_hi: return apply_rows<_op::last3_hi>(a, b, c, out, count);
    case _op::last2_lo: return apply_rows<_op::last2_lo>(a, b, c, out, count);
    case _op::last2_hi: return apply_rows<_op::last2_hi>(a, b, c, out, count);
    }
}

// Output row r of the vertical pass: src has m rows of `width` samples.
void upsize_column_row(const float* src, int width, int m, int n, int r, float* out) {
    // The vertical pass treats each column as a line of n outputs over m source rows, so one rule
    // serves every column of row r.
    const _rule rule = rule_of(r, n);
    const float* b = src + std::ptrdiff_t(rule.k) * width;
    // There is no row above k = 0, but the first rules never read a, so b stands in. On the last
    // source row c falls back to b, where the last rules read only a and b.
    const float* a = rule.k > 0 ? b - width : b;
    const float* c = rule.k + 1 < m ? b + width : b;
    apply_rows(rule.op, a, b, c, out, width);
}

}  // namespace

// ---------------------------------------------------------------------------
// _image_t

template <class T>
_image_t<T>::_image_t(int width, int height) : m_width(width), m_height(height) {
    VOV_ASSERT_AT(48, ( width > 0 ) && ( height > 0 ));
    m_pixel_count = width * height;
    m_own = true;
    alloc_components();
}

template <class T>
_image_t<T>::_image_t(int width, int height, T* chan_one, T* chan_two, T* chan_three)
    : m_width(width), m_height(height) {
    VOV_ASSERT_AT(57, ( width > 0 ) && ( height > 0 ));
    VOV_ASSERT_AT(59, chan_one && chan_two && chan_three);
    m_pixel_count = width * height;
    m_components = {chan_one, chan_two, chan_three};
    m_own = false;
}

template <class T>
_image_t<T>& _image_t<T>::operator=(const _image_t& other) {
    // Without this guard, reset_components would drop the planes before they could be copied.
    if (this == &other) return *this;
    reset_components();
    m_width = other.m_width;
    m_height = other.m_height;
    m_pixel_count = other.m_pixel_count;
    m_own = other.m_own;
    // reset_components has already emptied m_planes. A wrapped source's pointers are therefore
    // copied with no buffers behind them in this image.
    if (m_own) {
        alloc_components();
        for (int i = 0; i < 3; ++i)
            std::memcpy(m_components[std::size_t(i)], other.m_components[std::size_t(i)],
                        sizeof(T) * std::size_t(m_pixel_count));
    } else {
        m_components = other.m_components;
    }
    return *this;
}

template <class T>
void _image_t<T>::alloc_components() {
    VOV_ASSERT_AT(181, m_width > 0 && m_height > 0);
    m_planes.clear();
    m_components.clear();
    for (int i = 0; i < 3; ++i) {
        m_planes.emplace_back(std::int64_t(m_width) * m_height);
        m_components.push_back(m_planes.back().data());
    }
}

template <class T>
void _image_t<T>::reset_components() {
    m_planes.clear();
    m_components.clear();
}

template <class T>
void _image_t<T>::recreate(int width, int height) {
    // Only an owned image of the same size keeps its planes. A wrapping image always gets new
    // planes of its own, which detaches it from the external buffers.
    if (m_own && width == m_width && height == m_height && !m_components.empty()) return;
    reset_components();
    m_width = width;
    m_height = height;
    m_pixel_count = width * height;
    m_own = true;
    alloc_components();
}

template class _image_t<float>;

// ---------------------------------------------------------------------------
// _vav_image_t

void _vav_image_t::downsize_channel_3x(const float* src, float* dst) const {
    const int w = m_width, h = m_height;
    // Example: w = h = 10 gives dw = dh = 4. Block (3, 0) is 1 column by 3 rows, so n = 3 and the
    // factor is 1/3; block (3, 3) holds a single pixel.
    const int dw = (w + 2) / 3, dh = (h + 2) / 3;
    // The factor of a block of 1 ... 9 pixels (a single pixel is copied).
    static constexpr float kFactor[10] = {0.f,  1.f, 0.5f, 0.33333334f, 0.25f,
                                          0.f,  0.16666667f, 0.f, 0.f, 0.11111111f};
    // rows and cols each lie in 1 to 3, so n is one of 1, 2, 3, 4, 6 or 9, and entries 5, 7 and 8
    // are never read. Each task writes only its own row Y of dst.
    threads::parallel_for_rows(g_task_controller_dummy, dh, [=](int Y) {
        const int y0 = 3 * Y, rows = std::min(3, h - y0);
        for (int X = 0; X < dw; ++X) {
            const int x0 = 3 * X, cols = std::min(3, w - x0);
            float sum = 0.f;
            for (int y = y0; y < y0 + rows; ++y)
                for (int x = x0; x < x0 + cols; ++x) sum += src[std::ptrdiff_t(y) * w + x];
            const int n = rows * cols;
            dst[std::ptrdiff_t(Y) * dw + X] = n == 1 ? sum : sum * kFactor[n];
        }
    });
}

// Needs n >= 4, so that m >= 2 and K >= 1: the first group reads in[1], and the last group's a =
// in[K - 1] stays apart from group 0. Example: n = 10 has middle groups k = 1 and 2 and a lone
// out[9] = in[3].
void _vav_image_t::upsize_line_3x(const float* in, int n, float* out) {
    // Group by group, with the rule's own expressions (see rule_of).
    const int K = (n - 1) / 3;
    // in[0] is passed as a because the first rules read only b and c; in the same way the last
    // group passes c = b.
    out[0] = apply<_op::first_lo>(in[0], in[0], in[1]);
    out[1] = in[0];
    out[2] = apply<_op::first_hi>(in[0], in[0], in[1]);
    for (int k = 1; k < K; ++k) {
        const float a = in[k - 1], b = in[k], c = in[k + 1];
        out[3 * k] = apply<_op::mid0>(a, b, c);
        out[3 * k + 1] = apply<_op::mid1>(a, b, c);
        out[3 * k + 2] = apply<_op::mid2>(a, b, c);
    }
    const float a = in[K - 1], b = in[K];
    // n % 3 sets the last group to 3, 1 or 2 outputs, ending at out[n - 1]. Example: n = 8 gives K
    // = 2 and writes out[6] and out[7].
    switch (n % 3) {
    case 0:
        out[3 * K] = apply<_op::last3_lo>(a, b, b);
        out[3 * K + 1] = b;
        out[3 * K + 2] = apply<_op::last3_hi>(a, b, b);
        break;
    case 1: out[3 * K] = b; break;
    default:
        out[3 * K] = apply<_op::last2_lo>(a, b, b);
        out[3 * K + 1] = apply<_op::last2_hi>(a, b, b);
        break;
    }
}

void _vav_image_t::upsize_columns_3x(float* columns, const float* src, int src_width,
                                     int src_height, int height, _task_controller& ctl) {
    VOV_ASSERT(src_height == ( height + 2 ) / 3);
    VOV_ASSERT(src_width >= 2 && src_height >= 2);
    // Each output row depends only on src and goes to its own row of columns, so the thread split
    // cannot change any bit.
    threads::parallel_for_rows(ctl, height, [=](int r) {
        upsize_column_row(src, src_width, src_height, height, r, columns + std::ptrdiff_t(r) * src_width);
    });
}

// ---------------------------------------------------------------------------
// _quant_image_t

_quant_image_t::_quant_image_t(int width, int height) : m_width(width), m_height(height) {
    _alloc();
}

// The in-class initialisers leave this object 0 x 0 and empty before the assignment runs.
_quant_image_t::_quant_image_t(const _quant_image_t& other) { *this = other; }

_quant_image_t& _quant_image_t::operator=(const _quant_image_t& other) {
    if (this == &other) return *this;
    _reset();
    // An empty source leaves this object empty and skips _alloc, whose assertion needs positive
    // sides.
    if (other.m_width == 0 && other.m_height == 0) return *this;
    m_width = other.m_width;
    m_height = other.m_height;
    _alloc();
    const auto n = std::size_t(pixel_count());
    std::memcpy(B(), other.B(), n * sizeof(std::int32_t));
    std::memcpy(e(), other.e(), n * sizeof(std::int16_t));
    std::memcpy(f(), other.f(), n * sizeof(std::int16_t));
    return *this;
}

void _quant_image_t::_alloc() {
    VOV_ASSERT_AT(203, ( m_width > 0 ) && ( m_height > 0 ));
    const std::int64_t n = pixel_count();
    m_B = utils::_autobuf<std::int32_t>(n);
    m_e = utils::_autobuf<std::int16_t>(n);
    m_f = utils::_autobuf<std::int16_t>(n);
}

void _quant_image_t::_reset() {
    m_width = m_height = 0;
    m_B = utils::_autobuf<std::int32_t>();
    m_e = utils::_autobuf<std::int16_t>();
    m_f = utils::_autobuf<std::int16_t>();
}

void _quant_image_t::recreate(int width, int height) {
    // The same size keeps the arrays and their contents, including 0 x 0 on an empty object. Any
    // other size must be positive, as _alloc asserts.
    if (width == m_width && height == m_height) return;
    _reset();
    m_width = width;
    m_height = height;
    _alloc();
}

void _svrx_scheme(std::vector<_quant_image_t>& quants, int width, int height) {
    VOV_ASSERT_AT(224, ( width > 0 ) && ( height > 0 ));
    VOV_ASSERT_AT(225, !quants.empty());
    // Walks from the last element to the first, taking the rounded-up third each step. Example: 10
    // x 7 with three levels gives 2 x 1, 4 x 3 and 10 x 7.
    for (std::size_t i = quants.size(); i-- > 0;) {
        quants[i].recreate(width, height);
        width = (width + 2) / 3;
        height = (height + 2) / 3;
    }
}

// ---------------------------------------------------------------------------
// _svrx_stats

_svrx_stats::_svrx_stats(const std::vector<_quant_image_t>& levels) {
    // Ranges of pieces of the levels, found in parallel and then combined
    // (minimum and maximum: the same for any split).
    constexpr std::int64_t kPiece = std::int64_t(1) << 16;
    struct _piece {
        const _quant_image_t* level;
        std::int64_t begin, end;
    };
    // Pieces of at most 65536 samples, each covering [begin, end) of one level, spread large
    // levels over threads.
    std::vector<_piece> pieces;
    for (const auto& level : levels) {
        for (std::int64_t at = 0; at < level.pixel_count(); at += kPiece)
            pieces.push_back({&level, at, std::min(at + kPiece, level.pixel_count())});
        m_samples += std::size_t(level.pixel_count());
    }
    // Each piece has its own partial result, so no two tasks write the same minimum or maximum.
    // Every entry starts at the type extremes.
    std::vector<_svrx_stats> ranges(pieces.size(), _svrx_stats());
    threads::parallel_for_rows(g_task_controller_dummy, int(pieces.size()), [&](int k) {
        const _piece& p = pieces[std::size_t(k)];
        _svrx_stats& r = ranges[std::size_t(k)];
        const std::int32_t* B = p.level->B();
        const std::int16_t* e = p.level->e();
        const std::int16_t* f = p.level->f();
        for (std::int64_t i = p.begin; i < p.end; ++i) {
            r.m_B_min = std::min(r.m_B_min, B[i]);
            r.m_B_max = std::max(r.m_B_max, B[i]);
            r.m_e_min = std::min(r.m_e_min, e[i]);
            r.m_e_max = std::max(r.m_e_max, e[i]);
            r.m_f_min = std::min(r.m_f_min, f[i]);
            r.m_f_max = std::max(r.m_f_max, f[i]);
        }
    });
    // Merging min and max in any order gives the same result. With no samples, each minimum keeps
    // its type's largest value and each maximum its lowest.
    for (const auto& r : ranges) {
        m_B_min = std::min(m_B_min, r.m_B_min);
        m_B_max = std::max(m_B_max, r.m_B_max);
        m_e_min = std::min(m_e_min, r.m_e_min);
        m_e_max = std::max(m_e_max, r.m_e_max);
        m_f_min = std::min(m_f_min, r.m_f_min);
        m_f_max = std::max(m_f_max, r.m_f_max);
    }
    // In the order _svrx_scheme sets up, the last level is the full-size one.
    if (!levels.empty()) {
        m_width = std::size_t(levels.back().get_width());
        m_height = std::size_t(levels.back().get_height());
    }
}

std::ostream& operator<<(std::ostream& out, const _svrx_stats& stats) {
    out << "Statistics for sVAV image: " << '\n'
        << "width == " << stats.m_width << '\n'
        << "height == " << stats.m_height << '\n'
        << "B: " << "\t min == " << stats.m_B_min << "\t max == " << stats.m_B_max << '\n'
        << "e: " << "\t min == " << stats.m_e_min << "\t max == " << stats.m_e_max << '\n'
        << "f: " << "\t min == " << stats.m_f_min << "\t max == " << stats.m_f_max << '\n'
        << "quantized tile size: " << stats.m_samples << '\n';
    return out;
}

// ---------------------------------------------------------------------------
// Converters

svrx_b2llv::svrx_b2llv(float quant_val) : m_quant(quant_val) { VOV_ASSERT_AT(26, quant_val > 0); }

// 1 / quant_val must lie strictly between 0 and 1, so quant_val must exceed 1.
svrx_llv2b::svrx_llv2b(float quant_val) : m_dequant_reciprocal(1.0f / quant_val) {
    VOV_ASSERT_AT(38, m_dequant_reciprocal > 0);
    VOV_ASSERT_AT(39, m_dequant_reciprocal < 1);
}

svrx_llv2ef::svrx_llv2ef(float quant_val) : m_dequant_reciprocal(1.0f / quant_val) {
    VOV_ASSERT_AT(44, m_dequant_reciprocal > 0);
    VOV_ASSERT_AT(45, m_dequant_reciprocal < 1);
}

}  // namespace vov::iVav
