#include "vivirovar/cmss/internal_rgb_rows.h"

#include <immintrin.h>

#include <cstdint>

#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/cmss/internal_rgb_rows_avx512.h"
#include "vivirovar/color.h"
#include "vivirovar/color_lanes.h"
#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/utils/float_exp_log.h"

namespace vov::cmss {

namespace {

using Matrix = float[3][3];

// Lanes [0, count) of p, 0 in the others (nothing read past them).
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 load(const float* p, int count) {
    if (count == 8) return _mm256_loadu_ps(p);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_maskload_ps(p, _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane));
}

// The kernel's constants in registers, made once a row: stores through
// byte pointers would otherwise make the compiler read them again for
// every eight pixels.
struct _constants {
    __m256 m[3][3];
    bool render;
    color::_b2B decode;

    [[gnu::target("avx2,fma"), gnu::always_inline]] _constants(const Matrix& matrix, bool r,
                                                               const color::_b2B& d)
        : render(r), decode(d) {
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[j][k] = _mm256_set1_ps(matrix[j][k]);
    }
};

// Eight pixels from b, e, f to linear RGB in x: Vav2DEF after the
// brightness's decoding, then the Matrix3 element's sums, each row from 0 in
// the order m_j0 D + m_j1 E + m_j2 F, then Render_RGB's pull towards the
// white of pixels whose largest channel passes 1. Without signed_zero a sum
// may come out as -0 where the element gives +0: the same sample through
// the tables, and the same rendering.
template <bool signed_zero>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void pixels(const _constants& k, __m256 b, __m256 e,
                                                                     __m256 f, __m256 (&x)[3]) {
    b = color::lanes::b2B(k.decode, b);
    color::lanes::vav2def(b, e, f);
    for (int j = 0; j < 3; ++j) {
        __m256 r = _mm256_mul_ps(k.m[j][0], b);
        if constexpr (signed_zero) r = _mm256_add_ps(_mm256_setzero_ps(), r);
        r = _mm256_add_ps(r, _mm256_mul_ps(k.m[j][1], e));
        x[j] = _mm256_add_ps(r, _mm256_mul_ps(k.m[j][2], f));
    }
    if (!k.render) return;
    // max_ps(a, b) is a > b ? a : b, the element's own selects (NaN too).
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 top = _mm256_max_ps(_mm256_max_ps(x[0], x[1]), x[2]);
    const __m256 over = _mm256_cmp_ps(top, one, _CMP_GT_OQ);
    if (_mm256_movemask_ps(over) == 0) return;
    const __m256 s = _mm256_div_ps(one, _mm256_mul_ps(_mm256_sqrt_ps(top), top));
    for (__m256& v : x) v = _mm256_blendv_ps(v, _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(v, top), s), one), over);
}

// elem_mdcurves::table_index of eight values.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256i table_indices(__m256 x) {
    __m256 q = _mm256_mul_ps(x, _mm256_set1_ps(65536.f));
    q = _mm256_min_ps(q, _mm256_set1_ps(65535.f));  // q < last ? q : last
    q = _mm256_max_ps(q, _mm256_setzero_ps());      // q > 0 ? q : 0
    return _mm256_cvttps_epi32(q);
}

// The rows' loop: eight pixels at a time, then the last few as the leading
// lanes of eight; store(x, count, first pixel) writes count pixels.
template <bool signed_zero, class Store>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void for_pixels(const _constants& k, const float* b,
                                                                         const float* e, const float* f, int n,
                                                                         Store& store) {
    __m256 x[3];
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        pixels<signed_zero>(k, _mm256_loadu_ps(b + i), _mm256_loadu_ps(e + i), _mm256_loadu_ps(f + i), x);
        store(x, 8, i);
    }
    if (i == n) return;
    const int rest = n - i;
    pixels<signed_zero>(k, load(b + i, rest), load(e + i, rest), load(f + i, rest), x);
    store(x, rest, i);
}

// Samples through the tables. The indices go through memory, which is
// cheaper than taking them out of the vectors one by one; unsigned, as they
// are never negative, so that no look-up widens its index's sign first.
template <class T>
struct _table_store {
    const T* tables;
    T* out;
    alignas(32) std::uint32_t k[3][8];

    [[gnu::target("avx2,fma"), gnu::always_inline]] inline void operator()(const __m256 (&x)[3], int count,
                                                                           int first) {
        constexpr std::size_t n = elem_mdcurves::TABLE_SIZE;
        for (int c = 0; c < 3; ++c)
            _mm256_store_si256(reinterpret_cast<__m256i*>(k[c]), table_indices(x[c]));
        const T *t0 = tables, *t1 = tables + n, *t2 = tables + 2 * n;
        T* d = out + 3 * std::size_t(first);
        for (int j = 0; j < count; ++j, d += 3) {
            d[0] = t0[k[0][j]];
            d[1] = t1[k[1][j]];
            d[2] = t2[k[2][j]];
        }
    }
};

struct _float_store {
    float* out;
    alignas(32) float v[3][8];

    [[gnu::target("avx2,fma"), gnu::always_inline]] inline void operator()(const __m256 (&x)[3], int count,
                                                                           int first) {
        for (int c = 0; c < 3; ++c) _mm256_store_ps(v[c], x[c]);
        float* d = out + 3 * std::size_t(first);
        for (int j = 0; j < count; ++j, d += 3) {
            d[0] = v[0][j];
            d[1] = v[1][j];
            d[2] = v[2][j];
        }
    }
};

template <class T>
[[gnu::target("avx2,fma")]] void run_tables(const Matrix& m, bool render, const color::_b2B& decode, const float* b,
                                            const float* e, const float* f, int n, T* out, const T* tables) {
    const _constants k(m, render, decode);
    _table_store<T> store{tables, out, {}};
    for_pixels<false>(k, b, e, f, n, store);
}

[[gnu::target("avx2,fma")]] void run_floats(const Matrix& m, bool render, const color::_b2B& decode, const float* b,
                                            const float* e, const float* f, int n, float* out) {
    const _constants k(m, render, decode);
    _float_store store{out, {}};
    for_pixels<true>(k, b, e, f, n, store);
}

}  // namespace

std::optional<_internal_rgb_rows> _internal_rgb_rows::of(const _transop_vect& chain, std::size_t first,
                                                         std::size_t last) {
    return of(chain, first, last, utils::cpu_has_avx512() ? _form::sixteen : _form::eight);
}

std::optional<_internal_rgb_rows> _internal_rgb_rows::of(const _transop_vect& chain, std::size_t first,
                                                         std::size_t last, _form form) {
    if (!utils::exp_log_vectorised()) return std::nullopt;
    if (form == _form::sixteen && !utils::cpu_has_avx512()) return std::nullopt;
    if (last > chain.size() || first >= last || last - first > 2) return std::nullopt;
    const auto* matrix = dynamic_cast<const _elem_matrix3_itf*>(chain[first]);
    if (!matrix) return std::nullopt;
    const bool render = last - first == 2;
    if (render && !dynamic_cast<const render_rgb::_elem_render_rgb*>(chain[first + 1])) return std::nullopt;
    const _genmatrix g = *matrix;
    if (g.size() != 9) return std::nullopt;
    _internal_rgb_rows rows;
    for (std::size_t k = 0; k < 9; ++k) rows.m_m[k / 3][k % 3] = g[k];
    rows.m_render = render;
    rows.m_form = form;
    if (form == _form::sixteen) rows.m_search = std::make_shared<rgb_rows_avx512::_sample_search_cache>();
    return rows;
}

void _internal_rgb_rows::run(const color::_b2B& decode, const float* b, const float* e, const float* f, int n,
                             unsigned char* out, const unsigned char* tables) const {
    if (m_form == _form::sixteen)
        return rgb_rows_avx512::run(m_m, m_render, decode, b, e, f, n, out, tables, m_search->of(tables));
    run_tables(m_m, m_render, decode, b, e, f, n, out, tables);
}

void _internal_rgb_rows::run(const color::_b2B& decode, const float* b, const float* e, const float* f, int n,
                             unsigned short* out, const unsigned short* tables) const {
    if (m_form == _form::sixteen) return rgb_rows_avx512::run(m_m, m_render, decode, b, e, f, n, out, tables);
    run_tables(m_m, m_render, decode, b, e, f, n, out, tables);
}

void _internal_rgb_rows::run(const color::_b2B& decode, const float* b, const float* e, const float* f, int n,
                             float* out) const {
    if (m_form == _form::sixteen) return rgb_rows_avx512::run(m_m, m_render, decode, b, e, f, n, out);
    run_floats(m_m, m_render, decode, b, e, f, n, out);
}

}  // namespace vov::cmss
