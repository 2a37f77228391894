/*
 * Picks and runs the one-pass RGB kernel. of() accepts only a Matrix3, optionally followed by
 * Render_RGB, and copies the matrix into m_m row by row. run() sends the sixteen-lane form to
 * rgb_rows_avx512 when those loops are built, and otherwise runs the eight-lane loop here. That
 * loop, for_pixels, computes the linear values of eight pixels with rgb_rows::pixels and hands
 * them to a store functor: _table_store turns them into table samples, and _float_store writes
 * them as they are, three interleaved values a pixel.
 */
#include "vivirovar/cmss/internal_rgb_rows.h"

#include <immintrin.h>

#include <cstdint>

#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/cmss/internal_rgb_rows_avx512.h"
#include "vivirovar/cmss/internal_rgb_rows_lanes.h"
#include "vivirovar/color.h"
#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/utils/float_exp_log.h"

namespace vov::cmss {

namespace {

namespace simd = utils::simd;
using Matrix = float[3][3];
using _constants = rgb_rows::_constants<simd::v8sf>;
using rgb_rows::pixels;
using rgb_rows::table_indices;

// The rows' loop: eight pixels at a time, then the last few as the leading
// lanes of eight; store(x, count, first pixel) writes count pixels.
template <bool signed_zero, class Store>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void for_pixels(const _constants& k, const float* b,
                                                                         const float* e, const float* f, int n,
                                                                         Store& store) {
    // Full groups of eight come first; the plane loads are unaligned, so rows need no particular
    // alignment.
    __m256 x[3];
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        pixels<signed_zero>(k, _mm256_loadu_ps(b + i), _mm256_loadu_ps(e + i), _mm256_loadu_ps(f + i), x);
        store(x, 8, i);
    }
    // A row whose length is a multiple of eight, zero included, ends here with no partial group.
    if (i == n) return;
    const int rest = n - i;
    // The remaining one to seven pixels are loaded as the leading lanes only, so nothing past n is
    // read; store then writes just those.
    pixels<signed_zero>(k, simd::load_first<__m256>(b + i, rest), simd::load_first<__m256>(e + i, rest),
                        simd::load_first<__m256>(f + i, rest), x);
    store(x, rest, i);
}

// Samples through the tables. The indices go through memory, which is
// cheaper than taking them out of the vectors one by one; unsigned, as they
// are never negative, so that no look-up widens its index's sign first.
template <class T>
struct _table_store {
    const T* tables;
    T* out;
    // Aligned to 32 bytes because _mm256_store_si256 requires it.
    alignas(32) std::uint32_t k[3][8];

    [[gnu::target("avx2,fma"), gnu::always_inline]] inline void operator()(const __m256 (&x)[3], int count,
                                                                           int first) {
        constexpr std::size_t n = elem_mdcurves::TABLE_SIZE;
        for (int c = 0; c < 3; ++c)
            _mm256_store_si256(reinterpret_cast<__m256i*>(k[c]), table_indices(x[c]));
        // Channel c's table starts c * TABLE_SIZE entries in, as run's tables argument lays them
        // out.
        const T *t0 = tables, *t1 = tables + n, *t2 = tables + 2 * n;
        // 3 * first is formed in std::size_t; pixel 5 starts at sample 15.
        T* d = out + 3 * std::size_t(first);
        // Only count pixels are written, so the lanes past a short tail never reach out.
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
    // Sixteen lanes whenever the processor has AVX-512, eight otherwise.
    return of(chain, first, last, utils::cpu_has_avx512() ? _form::sixteen : _form::eight);
}

std::optional<_internal_rgb_rows> _internal_rgb_rows::of(const _transop_vect& chain, std::size_t first,
                                                         std::size_t last, _form form) {
    // When utils::exp_log_vectorised() answers false there is no kernel, in either form.
    if (!utils::exp_log_vectorised()) return std::nullopt;
    if (form == _form::sixteen && !utils::cpu_has_avx512()) return std::nullopt;
    // The range must lie inside chain and hold one or two elements: [0, 1) is a bare matrix, and
    // [0, 2) is a matrix followed by rendering.
    if (last > chain.size() || first >= last || last - first > 2) return std::nullopt;
    const auto* matrix = dynamic_cast<const _elem_matrix3_itf*>(chain[first]);
    if (!matrix) return std::nullopt;
    const bool render = last - first == 2;
    // With two elements the second must be Render_RGB; any other element refuses the chain.
    if (render && !dynamic_cast<const render_rgb::_elem_render_rgb*>(chain[first + 1])) return std::nullopt;
    const _genmatrix g = *matrix;
    // Only a full 3 x 3 matrix is taken.
    if (g.size() != 9) return std::nullopt;
    _internal_rgb_rows rows;
    // Row by row: value k = 5 goes to m_m[1][2].
    for (std::size_t k = 0; k < 9; ++k) rows.m_m[k / 3][k % 3] = g[k];
    rows.m_render = render;
    rows.m_form = form;
    // One search cache serves the kernel and all its copies through shared_ptr, so the 8-bit
    // tables are examined once.
    if (form == _form::sixteen) rows.m_search = std::make_shared<rgb_rows_avx512::_sample_search_cache>();
    return rows;
}

void _internal_rgb_rows::run(const color::_b2B& decode, const float* b, const float* e, const float* f, int n,
                             unsigned char* out, const unsigned char* tables) const {
#if VOV_AVX512_LOOPS
    // The cache answers null when the tables differ from the first ones seen or fall somewhere,
    // and rgb_rows_avx512::run then reads the tables by gathers instead.
    if (m_form == _form::sixteen)
        return rgb_rows_avx512::run(m_m, m_render, decode, b, e, f, n, out, tables, m_search->of(tables));
#endif
    // This is also the path for the sixteen-lane form when the AVX-512 loops are not built.
    run_tables(m_m, m_render, decode, b, e, f, n, out, tables);
}

void _internal_rgb_rows::run(const color::_b2B& decode, const float* b, const float* e, const float* f, int n,
                             unsigned short* out, const unsigned short* tables) const {
#if VOV_AVX512_LOOPS
    if (m_form == _form::sixteen) return rgb_rows_avx512::run(m_m, m_render, decode, b, e, f, n, out, tables);
#endif
    run_tables(m_m, m_render, decode, b, e, f, n, out, tables);
}

void _internal_rgb_rows::run(const color::_b2B& decode, const float* b, const float* e, const float* f, int n,
                             float* out) const {
#if VOV_AVX512_LOOPS
    if (m_form == _form::sixteen) return rgb_rows_avx512::run(m_m, m_render, decode, b, e, f, n, out);
#endif
    run_floats(m_m, m_render, decode, b, e, f, n, out);
}

}  // namespace vov::cmss
