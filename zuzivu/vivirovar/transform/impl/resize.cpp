// The lane vectors of this unit never cross a library boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "vivirovar/color.h"
#include "vivirovar/color_lanes.h"
#include "vivirovar/transform/impl/geometry.h"
#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/utils/float_exp_log.h"
#include "vivirovar/utils/simd4.h"
#include "vivirovar/utils/simd_lanes.h"
#include "zuzivu/threads.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::transformation {

namespace {

using plane = image::_raster_channel<float>;

// Area averaging at the ratio 2, along rows and columns alike: a pair a, b
// with the general weights 1, 1 and 0 for the sample c after it, term by
// term in that order, then scaled; the last pair of a row or column has no
// sample after it. The zero term passes on a NaN or infinity of c and turns
// a sum of -0 into +0 where c is +0 or above. V is float or a vector of floats.
// Vectors pass, and come back, by reference: these are built for no
// particular target.
template <class V>
[[gnu::always_inline]] inline void pair_mean(const V& a, const V& b, const V& c, float scale, V& mean) {
    mean = ((a + b) + 0.f * c) * scale;
}
template <class V>
[[gnu::always_inline]] inline void last_pair_mean(const V& a, const V& b, float scale, V& mean) {
    mean = (a + b) * scale;
}

// pair_mean of rows a and b over [x0, x1) into o, n being the row after
// them, or last_pair_mean where there is none (n null).
[[gnu::always_inline]] inline void pair_means(const float* a, const float* b, const float* n,
                                              float* o, int x0, int x1, float scale) {
    if (!n)
        for (int x = x0; x < x1; ++x) last_pair_mean(a[x], b[x], scale, o[x]);
    else
        for (int x = x0; x < x1; ++x) pair_mean(a[x], b[x], n[x], scale, o[x]);
}
// The same loops compiled for four, eight and sixteen lanes.
void pair_means_sse(const float* a, const float* b, const float* n, float* o, int x0, int x1,
                    float scale) {
    pair_means(a, b, n, o, x0, x1, scale);
}
[[gnu::target("avx2,fma")]] void pair_means_avx2(const float* a, const float* b, const float* n,
                                                 float* o, int x0, int x1, float scale) {
    pair_means(a, b, n, o, x0, x1, scale);
}
[[gnu::target(VOV_AVX512_TARGET ",prefer-vector-width=512")]] void pair_means_avx512(
    const float* a, const float* b, const float* n, float* o, int x0, int x1, float scale) {
    pair_means(a, b, n, o, x0, x1, scale);
}

decltype(&pair_means_sse) widest_pair_means() {
    switch (utils::widest_vector_form()) {
    case utils::vector_form::avx512: return pair_means_avx512;
    case utils::vector_form::avx2: return pair_means_avx2;
    case utils::vector_form::portable: break;
    }
    return pair_means_sse;
}

// One row of linear DEF values, one array per component: its own, which
// every user writes before reading (its values start unset), or the rows of
// three planes.
class _DEF_row {
public:
    explicit _DEF_row(int width)
        : m_width(width), m_values(std::int64_t(width) * 3, utils::_overwritten{}),
          m_components{m_values.data(), m_values.data() + width,
                       m_values.data() + 2 * std::size_t(width)} {}
    _DEF_row(int width, float* D, float* E, float* F)
        : m_width(width), m_components{D, E, F} {}
    _DEF_row(const _DEF_row&) = delete;
    _DEF_row& operator=(const _DEF_row&) = delete;
    _DEF_row(_DEF_row&&) = default;  // the values stay where they are

    int width() const { return m_width; }
    float* D() { return m_components[0]; }
    float* E() { return m_components[1]; }
    float* F() { return m_components[2]; }
    float* component(int c) { return m_components[c]; }
    const float* component(int c) const { return m_components[c]; }

private:
    int m_width;
    utils::_autobuf<float> m_values;
    float* m_components[3];
};

// A source of DEF rows of a fixed size: the image itself, or a resampling
// step over the accessor before it. Rows may be asked for in any order;
// steps that keep running state restart when a row is not the next one.
class _accessor_base {
public:
    _accessor_base(int width, int height) : m_width(width), m_height(height) {}
    virtual ~_accessor_base() = default;
    int width() const { return m_width; }
    int height() const { return m_height; }
    // out holds width() values per component.
    virtual void get_DEF_row(int row, _DEF_row& out) = 0;
    // The same row where the accessor keeps it, valid until the next request
    // to it: a step that holds its rows serves them without a copy.
    virtual const _DEF_row& held_DEF_row(int row) {
        if (!m_own_row) m_own_row = std::make_unique<_DEF_row>(m_width);
        get_DEF_row(row, *m_own_row);
        return *m_own_row;
    }

    // The row converted to vav into out; a step may convert it a stretch
    // at a time while the stretch is in the cache.
    virtual void get_vav_row(int row, _DEF_row& out, const color::_colorconverter& to_vav,
                             float B0) {
        get_DEF_row(row, out);
        to_vav.separated_to_separated(out.D(), out.E(), out.F(), out.D(), out.E(), out.F(),
                                      out.width(), B0);
    }

private:
    int m_width, m_height;
    std::unique_ptr<_DEF_row> m_own_row;
};

// The image's rows, converted from vav.
class _accessor_img_id : public _accessor_base {
public:
    explicit _accessor_img_id(const image::_internal_image& image)
        : _accessor_base(image.get_width(), image.get_height()), m_image(&image),
          m_conv(color::G_CCS_vav, color::G_CCS_DEF), m_B0(image.get_B0()) {}
    void get_DEF_row(int row, _DEF_row& out) override {
        m_conv.separated_to_separated(m_image->channelb().row_begin(row),
                                      m_image->channele().row_begin(row),
                                      m_image->channelf().row_begin(row), out.D(), out.E(), out.F(),
                                      width(), m_B0);
    }

private:
    const image::_internal_image* m_image;
    color::_colorconverter m_conv;
    float m_B0;
};

// Two vectors V of consecutive pixels decoded from vav in registers, as
// the vav -> DEF converter decodes them: the two vectors of D, E and F.
template <class V>
struct _DEF_pair {
    V c[3][2];
};

template <class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline _DEF_pair<V> DEF_pair_at(
    const color::_b2B& decode, const float* b, const float* e, const float* f) {
    _DEF_pair<V> p;
    color::lanes::vav2def_at(decode, b, e, f, p.c[0], p.c[1], p.c[2]);
    return p;
}

// pair_mean of the eight pairs of the sixteen values in lo and hi, v[16]
// being lane 0 of after, stored to o; the last pair without v[16] when last
// is set. The sums come out in the order 0 1 4 5 2 3 6 7 of the in-lane
// shuffles, which the store puts right.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void halved(const __m256& lo,
                                                                 const __m256& hi,
                                                                 const __m256& after, bool last,
                                                                 float scale, float* o) {
    const __m256 evens = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));  // 0 2 8 10 4 6 12 14
    const __m256 odds = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));   // 1 3 9 11 5 7 13 15
    // The value after each pair: 2 4 10 12 6 8 14 16.
    const __m256 following = _mm256_blend_ps(
        _mm256_permutevar8x32_ps(evens, _mm256_setr_epi32(1, 4, 3, 6, 5, 2, 7, 7)),
        _mm256_broadcastss_ps(_mm256_castps256_ps128(after)), 0x80);
    __m256 mean, last_mean;
    pair_mean(evens, odds, following, scale, mean);
    if (last) {
        last_pair_mean(evens, odds, scale, last_mean);
        mean = _mm256_blend_ps(mean, last_mean, 0x80);
    }
    _mm256_storeu_ps(o, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(mean),
                                                               _MM_SHUFFLE(3, 1, 2, 0))));
}
// The same for the sixteen pairs of thirty-two values, which two-register
// permutes take apart in order.
[[gnu::target(VOV_AVX512_TARGET)]] inline void halved(const __m512& lo, const __m512& hi,
                                                      const __m512& after, bool last, float scale,
                                                      float* o) {
    const __m512 evens = _mm512_permutex2var_ps(
        lo, _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30), hi);
    const __m512 odds = _mm512_permutex2var_ps(
        lo, _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31), hi);
    const __m512 following = _mm512_permutex2var_ps(
        evens, _mm512_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), after);
    __m512 mean, last_mean;
    pair_mean(evens, odds, following, scale, mean);
    if (last) {
        last_pair_mean(evens, odds, scale, last_mean);
        mean = _mm512_mask_blend_ps(0x8000, mean, last_mean);
    }
    _mm512_storeu_ps(o, mean);
}

// How far ahead of the halving the source is fetched, in pixels, and the
// pixels of a cache line.
constexpr std::ptrdiff_t kFetchAhead = 512;
constexpr int kLineFloats = 16;

// One row of the image halved along the row: pair_mean of its pixels in
// DEF, in one pass without the full-width DEF row. A vector V of outputs at
// a time; the pixels that do not fill two vectors go through the converter.
template <class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void halve_vav_row(
    const color::_colorconverter& to_DEF, const color::_b2B& decode, const float* b,
    const float* e, const float* f, float* const out[3], int n, float scale) {
    constexpr int W = utils::simd::lanes_of<V>::count;
    const int groups = n / W;
    const int tail = n - W * groups;
    // The DEF pixels after the last whole group, converted when the row's
    // pass reaches them (earlier, they would be the first of the row to
    // come from memory, out of the order the cache fetches ahead in).
    float rest[3][2 * W];
    const auto convert_rest = [&] {
        if (tail == 0) return;
        const std::ptrdiff_t first = 2 * W * std::ptrdiff_t(groups);
        to_DEF.separated_to_separated(b + first, e + first, f + first, rest[0], rest[1], rest[2],
                                      2 * tail, decode.B0());
    };
    if (groups == 0) convert_rest();
    // The outputs' rows held here: the stores of vectors, which may alias
    // anything, would otherwise make the loop read out again each time.
    float* const dst[3] = {out[0], out[1], out[2]};
    _DEF_pair<V> next{};
    if (groups > 0) next = DEF_pair_at<V>(decode, b, e, f);
    for (int g = 0; g < groups; ++g) {
        const _DEF_pair<V> cur = next;
        // The exp and square-root chains fill the processor's window, so
        // its own fetching ahead falls behind: ask for the source a few
        // groups on, a cache line at a time.
        for (int k = 0; k < 2 * W; k += kLineFloats) {
            const std::ptrdiff_t ahead = 2 * W * std::ptrdiff_t(g) + kFetchAhead + k;
            for (const float* plane : {b, e, f}) utils::simd::prefetch_ahead(plane, ahead);
        }
        // The first pixel after the group, in lane 0: the next group's, or
        // the rest's; none after the row's last pair.
        V after[3] = {};
        const bool last = g + 1 == groups && tail == 0;
        if (g + 1 < groups) {
            const std::ptrdiff_t first = 2 * W * std::ptrdiff_t(g + 1);
            next = DEF_pair_at<V>(decode, b + first, e + first, f + first);
            for (int c = 0; c < 3; ++c) after[c] = next.c[c][0];
        } else if (!last) {
            convert_rest();
            for (int c = 0; c < 3; ++c) after[c] = utils::simd::splat<V>(rest[c][0]);
        }
        for (int c = 0; c < 3; ++c)
            halved(cur.c[c][0], cur.c[c][1], after[c], last, scale, dst[c] + W * std::ptrdiff_t(g));
    }
    for (int c = 0; c < 3; ++c) {
        float* o = dst[c] + W * std::ptrdiff_t(groups);
        const float* r = rest[c];
        for (int i = 0; i + 1 < tail; ++i)
            pair_mean(r[2 * i], r[2 * i + 1], r[2 * i + 2], scale, o[i]);
        if (tail > 0) last_pair_mean(r[2 * tail - 2], r[2 * tail - 1], scale, o[tail - 1]);
    }
}
// halve_vav_row built for eight and for sixteen lanes.
[[gnu::target("avx2,fma")]] void halve_vav_row_avx2(const color::_colorconverter& to_DEF,
                                                    const color::_b2B& decode, const float* b,
                                                    const float* e, const float* f,
                                                    float* const out[3], int n, float scale) {
    halve_vav_row<__m256>(to_DEF, decode, b, e, f, out, n, scale);
}
#if VOV_AVX512_LOOPS
[[gnu::target(VOV_AVX512_TARGET), gnu::flatten]] void halve_vav_row_avx512(
    const color::_colorconverter& to_DEF, const color::_b2B& decode, const float* b,
    const float* e, const float* f, float* const out[3], int n, float scale) {
    halve_vav_row<__m512>(to_DEF, decode, b, e, f, out, n, scale);
}
#endif

decltype(&halve_vav_row_avx2) widest_halve_vav_row() {
#if VOV_AVX512_LOOPS
    if (utils::cpu_has_avx512()) return halve_vav_row_avx512;
#endif
    return halve_vav_row_avx2;
}

// The image's rows halved along the row in one pass: what _accessor_img_id
// followed by _accessor_img_shrink_x to half the width gives, bit for bit.
// Only where the eight-lane kernels run; sixteen lanes where AVX-512 runs.
class _accessor_img_halve_x : public _accessor_base {
public:
    explicit _accessor_img_halve_x(const image::_internal_image& image)
        : _accessor_base(image.get_width() / 2, image.get_height()), m_image(&image),
          m_to_DEF(color::G_CCS_vav, color::G_CCS_DEF), m_decode(image.get_B0()),
          m_scale(1.f / (float(image.get_width()) / float(image.get_width() / 2))) {}
    void get_DEF_row(int row, _DEF_row& out) override {
        float* const o[3] = {out.D(), out.E(), out.F()};
        m_halve_row(m_to_DEF, m_decode, m_image->channelb().row_begin(row),
                    m_image->channele().row_begin(row), m_image->channelf().row_begin(row), o,
                    width(), m_scale);
    }

private:
    const image::_internal_image* m_image;
    color::_colorconverter m_to_DEF;
    color::_b2B m_decode;
    float m_scale;
    decltype(&halve_vav_row_avx2) m_halve_row = widest_halve_vav_row();
};

// The threefold subdivision of M between neighbours L and R: three values
// whose mean is M, the means over the thirds of the pixel of the parabola
// whose pixel means are L, M and R.
inline void subdivide(float L, float M, float R, float* out3) {
    const float d = (L - 2.f * M + R) / 54.f;
    const float g = (R - L) / 6.f;
    out3[0] = M + d - g;
    out3[1] = M - 2.f * d;
    out3[2] = M + d + g;
}

// subdivide for the four samples from s, their thirds stored in order from
// out: the same arithmetic, four lanes at a time.
inline void subdivide4(const float* s, float* out) {
    using utils::simd::load4;
    using utils::simd::v4sf;
    const v4sf L = load4(s - 1), M = load4(s), R = load4(s + 1);
    const v4sf d = (L - 2.f * M + R) / 54.f;
    const v4sf g = (R - L) / 6.f;
    const v4sf a = M + d - g, b = M - 2.f * d, c = M + d + g;
    // a0 b0 c0 a1 | b1 c1 a2 b2 | c2 a3 b3 c3
    const v4sf ab_lo = __builtin_shufflevector(a, b, 0, 4, 1, 5);  // a0 b0 a1 b1
    const v4sf ab_hi = __builtin_shufflevector(a, b, 2, 6, 3, 7);  // a2 b2 a3 b3
    const v4sf mid = __builtin_shufflevector(ab_lo, ab_hi, 3, 3, 4, 5);  // b1 b1 a2 b2
    utils::simd::store4(out, __builtin_shufflevector(ab_lo, c, 0, 1, 4, 2));
    utils::simd::store4(out + 4, __builtin_shufflevector(mid, c, 0, 5, 2, 3));
    utils::simd::store4(out + 8, __builtin_shufflevector(ab_hi, c, 6, 2, 3, 7));
}

class _accessor_img_3x : public _accessor_base {
public:
    explicit _accessor_img_3x(_accessor_base& source)
        : _accessor_base(source.width() * 3, source.height()), m_source(&source),
          m_row(source.width()) {}
    void get_DEF_row(int row, _DEF_row& out) override {
        m_source->get_DEF_row(row, m_row);
        const int w = m_row.width();
        for (int c = 0; c < 3; ++c) {
            const float* s = m_row.component(c);
            float* o = out.component(c);
            if (w == 1) {
                o[0] = o[1] = o[2] = s[0];
                continue;
            }
            // The missing neighbour at a border is the inner one mirrored.
            subdivide(s[1], s[0], s[1], o);
            int j = 1;
            for (; j + 4 < w; j += 4) subdivide4(s + j, o + 3 * j);
            for (; j + 1 < w; ++j) subdivide(s[j - 1], s[j], s[j + 1], o + 3 * j);
            subdivide(s[w - 2], s[w - 1], s[w - 2], o + 3 * (w - 1));
        }
    }

private:
    _accessor_base* m_source;
    _DEF_row m_row;
};

// Area averaging along a row: output sample i is the mean of the source
// over [i r, (i + 1) r), r = m / n, partial samples weighted by their share.
class _accessor_img_shrink_x : public _accessor_base {
public:
    _accessor_img_shrink_x(_accessor_base& source, int target_width)
        : _accessor_base(target_width, source.height()), m_source(&source),
          m_row(source.width()), m_j1(target_width), m_t1(target_width) {
        const int m = source.width();
        m_ratio = float(m) / float(target_width);
        for (int i = 0; i < target_width; ++i) {
            const float v = float(i + 1) * m_ratio;
            const float j = std::floor(v);
            m_j1[i] = int(j);
            m_t1[i] = v - j;
        }
        // A whole ratio r: output i averages source r i to r i + r - 1 (and
        // adds nothing times the sample after them).
        m_whole = m_j1[0];
        for (int i = 0; i < target_width && m_whole > 0; ++i)
            if (m_t1[i] != 0.f || m_j1[i] != std::int64_t(m_whole) * (i + 1)) m_whole = 0;
    }
    void get_DEF_row(int row, _DEF_row& out) override {
        m_source->get_DEF_row(row, m_row);
        const int m = m_row.width(), n = width();
        const float scale = 1.f / m_ratio;
        if (m_whole > 0) {
            for (int c = 0; c < 3; ++c) {
                switch (m_whole) {
                case 2: whole_ratio<2>(m_row.component(c), out.component(c), m, n, scale); break;
                case 3: whole_ratio<3>(m_row.component(c), out.component(c), m, n, scale); break;
                default:
                    whole_ratio<0>(m_row.component(c), out.component(c), m, n, scale, m_whole);
                }
            }
            return;
        }
        for (int c = 0; c < 3; ++c) {
            const float* s = m_row.component(c);
            float* o = out.component(c);
            int j0 = 0;
            float t0 = 0.f;
            for (int i = 0; i < n; ++i) {
                const int j1 = m_j1[i];
                const float t1 = m_t1[i];
                float sum = (1.f - t0) * s[j0];
                for (int j = j0 + 1; j < j1 && j < m; ++j) sum += s[j];
                if (j1 < m) sum += t1 * s[j1];
                o[i] = sum * scale;
                j0 = j1;
                t0 = t1;
            }
        }
    }

private:
    // The sums of the general loop for a whole ratio (R, or r when R is 0),
    // term by term in the same order: 1 s[j0] + s[j0 + 1] + ... + 0 s[j1].
    template <int R>
    static void whole_ratio(const float* s, float* o, int m, int n, float scale, int r = R) {
        if constexpr (R > 0) r = R;
        int i = 0;
        if constexpr (R == 2) {
            // Four outputs at a time from eight samples and the one after
            // (pair_mean is the general sum at this ratio).
            using utils::simd::load4;
            using utils::simd::splat;
            using utils::simd::v4sf;
            for (; i + 4 < n; i += 4) {
                const float* q = s + 2 * std::ptrdiff_t(i);
                const v4sf a = load4(q), b = load4(q + 4);
                const v4sf even = __builtin_shufflevector(a, b, 0, 2, 4, 6);
                const v4sf odd = __builtin_shufflevector(a, b, 1, 3, 5, 7);
                const v4sf next = __builtin_shufflevector(even, splat(q[8]), 1, 2, 3, 4);
                v4sf mean;
                pair_mean(even, odd, next, scale, mean);
                utils::simd::store4(o + i, mean);
            }
        }
        for (; i + 1 < n; ++i) {
            const float* q = s + std::ptrdiff_t(r) * i;
            float sum = 1.f * q[0];
            for (int j = 1; j < r; ++j) sum += q[j];
            sum += 0.f * q[r];
            o[i] = sum * scale;
        }
        // The last output stops at the row's end.
        const std::ptrdiff_t j0 = std::ptrdiff_t(r) * (n - 1);
        const float* q = s + j0;
        float sum = 1.f * q[0];
        for (int j = 1; j < r && j0 + j < m; ++j) sum += q[j];
        if (j0 + r < m) sum += 0.f * q[r];
        o[n - 1] = sum * scale;
    }

    _accessor_base* m_source;
    _DEF_row m_row;
    float m_ratio;
    std::vector<int> m_j1;
    std::vector<float> m_t1;
    int m_whole = 0;  // the ratio when it is a whole number, else 0
};

// Threefold subdivision along columns. The three output rows of a source
// row are made once and served to the three requests for them; moving on by
// one or two source rows keeps the source rows already fetched.
class _accessor_img_3y : public _accessor_base {
public:
    explicit _accessor_img_3y(_accessor_base& source)
        : _accessor_base(source.width(), source.height() * 3), m_source(&source),
          m_h(source.height()) {
        for (int k = 0; k < 3; ++k) {
            m_in.emplace_back(source.width());
            m_out.emplace_back(source.width());
            m_in_row[k] = kNone;
        }
    }
    void get_DEF_row(int row, _DEF_row& out) override {
        const _DEF_row& src = held_DEF_row(row);
        for (int c = 0; c < 3; ++c) std::copy_n(src.component(c), width(), out.component(c));
    }
    const _DEF_row& held_DEF_row(int row) override {
        const int s = row / 3;
        if (s != m_held) {
            load_rows({mirrored(s - 1), s, mirrored(s + 1)});
            const int w = width();
            for (int c = 0; c < 3; ++c) {
                const float* L = m_in[m_slot[0]].component(c);
                const float* M = m_in[m_slot[1]].component(c);
                const float* R = m_in[m_slot[2]].component(c);
                float* o0 = m_out[0].component(c);
                float* o1 = m_out[1].component(c);
                float* o2 = m_out[2].component(c);
                int x = 0;
                for (; x + 4 <= w; x += 4) {
                    using utils::simd::load4;
                    using utils::simd::store4;
                    using utils::simd::v4sf;
                    const v4sf l = load4(L + x), mm = load4(M + x), r = load4(R + x);
                    const v4sf d = (l - 2.f * mm + r) / 54.f;
                    const v4sf g = (r - l) / 6.f;
                    store4(o0 + x, mm + d - g);
                    store4(o1 + x, mm - 2.f * d);
                    store4(o2 + x, mm + d + g);
                }
                for (; x < w; ++x) {
                    const float d = (L[x] - 2.f * M[x] + R[x]) / 54.f;
                    const float g = (R[x] - L[x]) / 6.f;
                    o0[x] = M[x] + d - g;
                    o1[x] = M[x] - 2.f * d;
                    o2[x] = M[x] + d + g;
                }
            }
            m_held = s;
        }
        return m_out[row - 3 * s];
    }

private:
    static constexpr int kNone = -100;

    // Row -1 stands for row 1 and row h for row h - 2; a single row stands
    // for both of its neighbours (three copies of it come out).
    int mirrored(int r) const {
        if (m_h == 1) return 0;
        if (r < 0) return 1;
        if (r >= m_h) return m_h - 2;
        return r;
    }

    // Makes the buffers hold the wanted rows (above, centre, below), keeping
    // those already there and fetching only the others.
    void load_rows(const std::array<int, 3>& wanted) {
        bool in_use[3] = {false, false, false};
        for (int k = 0; k < 3; ++k) {
            m_slot[k] = -1;
            for (int b = 0; b < 3; ++b)
                if (m_in_row[b] == wanted[k]) {
                    m_slot[k] = b;
                    in_use[b] = true;
                    break;
                }
        }
        for (int k = 0; k < 3; ++k) {
            if (m_slot[k] >= 0) continue;
            int b = 0;
            while (in_use[b]) ++b;
            m_source->get_DEF_row(wanted[k], m_in[b]);
            m_in_row[b] = wanted[k];
            in_use[b] = true;
            m_slot[k] = b;
            // Another role may want the same (mirrored) row.
            for (int q = k + 1; q < 3; ++q)
                if (m_slot[q] < 0 && wanted[q] == wanted[k]) m_slot[q] = b;
        }
    }

    _accessor_base* m_source;
    int m_h;
    std::vector<_DEF_row> m_in, m_out;
    int m_in_row[3];
    int m_slot[3] = {0, 1, 2};
    int m_held = kNone;
};

// Area averaging along columns with the same weights as along a row. It
// keeps the current source row and the fraction of it already used, so
// consecutive rows read every source row once; any other request starts
// afresh, with the same result.
class _accessor_img_shrink_y : public _accessor_base {
public:
    _accessor_img_shrink_y(_accessor_base& source, int target_height)
        : _accessor_base(source.width(), target_height), m_source(&source),
          m_ratio(float(source.height()) / float(target_height)) {
        if (source.height() == 2 * std::int64_t(target_height))
            for (auto& r : m_halving) r = std::make_unique<_DEF_row>(source.width());
    }
    void get_DEF_row(int row, _DEF_row& out) override {
        if (m_halving[0]) {
            halve(row, out, nullptr, 0.f);
            return;
        }
        const int h = m_source->height(), w = width();
        const float v1 = float(row + 1) * m_ratio;
        const int j1 = int(std::floor(v1));
        const float t1 = v1 - std::floor(v1);
        float weight;
        if (row != m_last + 1 || m_current < 0) {
            const float v0 = float(row) * m_ratio;
            m_current = int(std::floor(v0));
            m_row = &m_source->held_DEF_row(m_current);
            weight = 1.f - (v0 - std::floor(v0));
        } else {
            weight = 1.f - m_carried;
        }
        for (int c = 0; c < 3; ++c) {
            const float* s = m_row->component(c);
            float* o = out.component(c);
            for (int x = 0; x < w; ++x) o[x] = weight * s[x];
        }
        for (++m_current; m_current < j1 && m_current < h; ++m_current) {
            m_row = &m_source->held_DEF_row(m_current);
            add(out, *m_row);
        }
        const float scale = 1.f / m_ratio;
        if (j1 < h) {
            // The share of row j1, then the scale, in one pass.
            m_row = &m_source->held_DEF_row(j1);
            for (int c = 0; c < 3; ++c) {
                const float* s = m_row->component(c);
                float* o = out.component(c);
                for (int x = 0; x < w; ++x) o[x] = (o[x] + t1 * s[x]) * scale;
            }
        } else {
            for (int c = 0; c < 3; ++c) {
                float* o = out.component(c);
                for (int x = 0; x < w; ++x) o[x] *= scale;
            }
        }
        m_current = j1;  // m_row is row j1 (when it exists)
        m_carried = t1;
        m_last = row;
    }

    void get_vav_row(int row, _DEF_row& out, const color::_colorconverter& to_vav,
                     float B0) override {
        if (m_halving[0])
            halve(row, out, &to_vav, B0);
        else
            _accessor_base::get_vav_row(row, out, to_vav, B0);
    }

private:
    // The ratio 2 in one pass: pair_mean of rows, the row after a pair being
    // the first of the next output row. With to_vav, each stretch of
    // sums is converted to vav as soon as it is made.
    void halve(int row, _DEF_row& out, const color::_colorconverter* to_vav, float B0) {
        const int first = 2 * row;
        if (m_next != first)
            m_source->get_DEF_row(first, *m_halving[0]);
        else
            std::swap(m_halving[0], m_halving[2]);
        m_source->get_DEF_row(first + 1, *m_halving[1]);
        const bool last = first + 2 >= m_source->height();
        if (!last) m_source->get_DEF_row(first + 2, *m_halving[2]);
        m_next = last ? -1 : first + 2;
        const float scale = 1.f / m_ratio;
        const int w = width();
        constexpr int kStretch = 512;
        for (int x0 = 0; x0 < w; x0 += kStretch) {
            const int x1 = std::min(w, x0 + kStretch);
            for (int c = 0; c < 3; ++c)
                m_pair_means(m_halving[0]->component(c), m_halving[1]->component(c),
                             last ? nullptr : m_halving[2]->component(c), out.component(c), x0,
                             x1, scale);
            if (to_vav)
                to_vav->separated_to_separated(out.D() + x0, out.E() + x0, out.F() + x0,
                                               out.D() + x0, out.E() + x0, out.F() + x0, x1 - x0,
                                               B0);
        }
    }

    void add(_DEF_row& out, const _DEF_row& in) {
        const int w = width();
        for (int c = 0; c < 3; ++c) {
            const float* s = in.component(c);
            float* o = out.component(c);
            for (int x = 0; x < w; ++x) o[x] += s[x];
        }
    }

    _accessor_base* m_source;
    const _DEF_row* m_row = nullptr;  // the source's row m_current
    float m_ratio;
    int m_current = -1;
    int m_last = -2;
    float m_carried = 0.f;
    // Halving: the rows being summed and the next one, and that row's number
    // (-1 when it is not held).
    std::unique_ptr<_DEF_row> m_halving[3];
    int m_next = -1;
    // The widest loops the processor has all they are built for.
    decltype(&pair_means_sse) m_pair_means = widest_pair_means();
};

// Row functor: each copy made for a pool task builds its own pipeline.
class _resizer {
public:
    _resizer(const image::_internal_image& source, plane& b, plane& e, plane& f, float B0)
        : m_source(&source), m_b(&b), m_e(&e), m_f(&f), m_B0(B0) {}
    _resizer(const _resizer& o)
        : m_source(o.m_source), m_b(o.m_b), m_e(o.m_e), m_f(o.m_f), m_B0(o.m_B0) {}

    void operator()(int row) {
        if (m_pipeline.empty()) _fill_pipeline();
        // The last step writes into the new planes, converted there.
        _DEF_row out(m_b->width(), m_b->row_begin(row), m_e->row_begin(row), m_f->row_begin(row));
        m_pipeline.back()->get_vav_row(row, out, *m_conv, m_B0);
    }

private:
    void _fill_pipeline() {
        const int W = m_source->get_width(), H = m_source->get_height();
        const int TW = m_b->width(), TH = m_b->height();
        std::int64_t w = W;
        if (W == 2 * std::int64_t(TW) && utils::exp_log_vectorised()) {
            m_pipeline.push_back(std::make_unique<_accessor_img_halve_x>(*m_source));
            w = TW;
        } else {
            m_pipeline.push_back(std::make_unique<_accessor_img_id>(*m_source));
        }
        while (w < TW) {
            m_pipeline.push_back(std::make_unique<_accessor_img_3x>(*m_pipeline.back()));
            w *= 3;
        }
        if (w != TW)
            m_pipeline.push_back(std::make_unique<_accessor_img_shrink_x>(*m_pipeline.back(), TW));
        std::int64_t h = H;
        while (h < TH) {
            m_pipeline.push_back(std::make_unique<_accessor_img_3y>(*m_pipeline.back()));
            h *= 3;
        }
        if (h != TH)
            m_pipeline.push_back(std::make_unique<_accessor_img_shrink_y>(*m_pipeline.back(), TH));
        m_conv = std::make_unique<color::_colorconverter>(color::G_CCS_DEF, color::G_CCS_vav);
    }

    const image::_internal_image* m_source;
    plane *m_b, *m_e, *m_f;
    float m_B0;
    std::vector<std::unique_ptr<_accessor_base>> m_pipeline;
    std::unique_ptr<color::_colorconverter> m_conv;
};

}  // namespace

void resize_implementation(image::_internal_image& image, _task_controller& ctl, int width,
                           int height) {
    const float B0 = image.get_B0();
    // Every row is written whole before the planes are read: they may be
    // memory an earlier plane left in the pool.
    plane b(width, height, utils::_overwritten{});
    plane e(width, height, utils::_overwritten{});
    plane f(width, height, utils::_overwritten{});
    threads::parallel_for_rows(ctl, height, _resizer(image, b, e, f, B0));
    // The image changes only here, after every row is done.
    image.resize_raster(width, height, std::move(b), std::move(e), std::move(f));
}

}  // namespace vov::transformation
