/*
 * Builds a three-dimensional grid of sums over image cells and value levels, then samples it. make
 * checks the window and sigma, finds the finite value range, and picks the cell size t that keeps
 * the grid within a float budget. The constructor scatters each finite pixel into the two nearest
 * levels of its cell and spreads every cell's levels with the tabulated function. It then blurs
 * the grid with a sampled Gaussian, first along columns and then along rows. sample_own8
 * interpolates value sums (N) and weight sums (D) between the four cells and two levels around a
 * pixel and returns N/D. Each cell stores, for every level, the pair N, D, and the grid has one
 * border cell on each side.
 */
#include "vivirovar/edge_aware_grid.h"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "zuzivu/threads.h"

namespace vov::image {

namespace {

using plane = _raster_channel<float>;

// The finite values of the planes span [lo, hi]; lo > hi when none is
// finite.
struct _value_range {
    // Starting at +inf and -inf lets any finite value replace them, and leaves lo > hi when no
    // value is finite.
    float lo = INFINITY, hi = -INFINITY;
};

// The test v >= -FLT_MAX && v <= FLT_MAX is false for NaN and both infinities. The r argument lets
// a second plane's values widen a range already found.
_value_range finite_range(const plane& p, _value_range r = {}) {
    // Row by row into per-row extremes: the order does not matter for a
    // minimum or a maximum.
    std::vector<_value_range> rows(std::size_t(p.height()));
    threads::parallel_for_limits(tbb::blocked_range<int>(0, p.height()), [&](const tbb::blocked_range<int>& range) {
        for (int y = range.begin(); y < range.end(); ++y) {
            const float* row = p.row_begin(y);
            float lo = INFINITY, hi = -INFINITY;
            for (int x = 0; x < p.width(); ++x) {
                const float v = row[x];
                const bool finite = v >= -FLT_MAX && v <= FLT_MAX;
                lo = finite && v < lo ? v : lo;
                hi = finite && v > hi ? v : hi;
            }
            rows[std::size_t(y)] = {lo, hi};
        }
    });
    for (const _value_range& row : rows) {
        r.lo = std::min(r.lo, row.lo);
        r.hi = std::max(r.hi, row.hi);
    }
    return r;
}

}  // namespace

std::optional<_edge_aware_grid> _edge_aware_grid::make(const plane& P,
                                                       const _spatial_gaussian& spatial,
                                                       float sigma, const _tabulated_exp2& T,
                                                       const plane& full, _task_controller& ctl) {
    // The spatial window's area clipped to the image, e.g. J = 3 on a 4×100 plane gives
    // min(7,4)·min(7,100) = 28. NaN sigma fails both comparisons below, so it is refused along
    // with zero, negative and infinite sigma.
    const double window = std::min(2.0 * spatial.J + 1.0, double(P.width())) *
                          std::min(2.0 * spatial.J + 1.0, double(P.height()));
    if (window < kMinWindow || !(sigma > 0.f) || !(sigma <= FLT_MAX)) return std::nullopt;
    _value_range values = finite_range(P);
    // When full is a different plane, its finite values widen the range too.
    if (&full != &P) values = finite_range(full, values);
    if (!(values.lo <= values.hi)) values = {0.f, 0.f};
    const double delta = double(sigma) / kLevelsPerSigma;
    // One level per delta over the range plus two, e.g. values 0..1 with delta 0.25 give floor(4)
    // + 2 = 6 levels (indices 0..5). The highest value then maps to level 4, so level k + 1 always
    // exists. An empty range still gives 2 levels.
    const double levels = std::floor((double(values.hi) - double(values.lo)) / delta) + 2.0;
    // Floats the grid would hold for cell size t: ceil(W/t) + 2 columns, ceil(H/t) + 2 rows,
    // levels, and 2 for the N, D pair.
    const auto floats = [&](int t) {
        return (std::ceil(double(P.width()) / t) + 2) * (std::ceil(double(P.height()) / t) + 2) *
               levels * 2.0;
    };
    // Many levels (widely spread values) take larger cells, up to where
    // the cells would blur the Gaussian visibly.
    const double budget = std::max(4.0 * double(P.width()) * double(P.height()), double(1 << 24));
    // t starts at L / kCellsPerWidth and grows until the grid fits the budget or t reaches L /
    // kLargestCellsPerWidth. A grid still over the budget or over INT32_MAX floats is refused.
    int t = std::max(1, int(spatial.L / kCellsPerWidth));
    while (!(floats(t) <= budget) && t < int(spatial.L / kLargestCellsPerWidth)) ++t;
    if (!(floats(t) <= budget) || floats(t) > double(INT32_MAX)) return std::nullopt;
    return std::optional<_edge_aware_grid>(
        std::in_place, _checked(), P, spatial, t, T, float(delta), values.lo, int(levels), ctl);
}

// Scatter must run before blur, which reads the sums scatter leaves. m_sums starts zeroed, so the
// border cells, which scatter never touches, hold zeros.
_edge_aware_grid::_edge_aware_grid(_checked, const plane& P, const _spatial_gaussian& spatial,
                                   int t, const _tabulated_exp2& T, float delta, float zmin,
                                   int levels, _task_controller& ctl)
    : m_t(t), m_cols((P.width() + t - 1) / t + 2), m_rows((P.height() + t - 1) / t + 2),
      m_levels(levels), m_zmin(zmin), m_delta(delta), m_inv_delta(1.f / delta),
      m_K00(spatial.K00), m_T(&T),
      m_sums(std::int64_t(m_cols) * m_rows * m_levels * 2, utils::_zeroed{}),
      m_places_x(places(P.width(), t)), m_places_y(places(P.height(), t)) {
    _task_controller_scaled scatter_ctl(ctl, 0.f, 0.6f);
    scatter(P, scatter_ctl);
    _task_controller_scaled blur_ctl(ctl, 0.6f, 1.f);
    blur(spatial.L, spatial.J, blur_ctl);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Fills out[x, x_end) of row y eight pixels at a time and returns the first x it did not reach, so
// the caller finishes the remaining tail.
[[gnu::target("avx2")]] int _edge_aware_grid::sample_own8(int y, const float* values, int x,
                                                          int x_end, float* out) const {
    const _place& row = m_places_y[std::size_t(y)];
    const std::int64_t stride = std::int64_t(m_levels) * 2;
    const std::int64_t below = std::int64_t(m_cols) * stride;
    const float* const cells = m_sums.data() + std::int64_t(row.cell) * below;
    const __m256 one = _mm256_set1_ps(1.f), zero = _mm256_setzero_ps();
    const __m256 zmin = _mm256_set1_ps(m_zmin), inv_delta = _mm256_set1_ps(m_inv_delta);
    const __m256 highest = _mm256_set1_ps(float(m_levels - 1));
    const __m256i last = _mm256_set1_epi32(m_levels - 2);
    const __m256 fy = _mm256_set1_ps(row.frac), gy = _mm256_set1_ps(1.f - row.frac);
    const __m256 h = zero;
    for (; x + 8 <= x_end; x += 8) {
        const __m256 z = _mm256_loadu_ps(values + x);
        const __m256 finite = _mm256_and_ps(_mm256_cmp_ps(z, _mm256_set1_ps(-FLT_MAX), _CMP_GE_OQ),
                                            _mm256_cmp_ps(z, _mm256_set1_ps(FLT_MAX), _CMP_LE_OQ));
        // A lane whose value is not finite keeps it: its cell is read at
        // the lowest level, and not used.
        __m256 sz = _mm256_mul_ps(_mm256_sub_ps(_mm256_blendv_ps(zmin, z, finite), zmin), inv_delta);
        // Clamps the level to [0, n-1]; k stays at most n-2, so at the top sz = n-1 gives k = n-2
        // and fz = 1.
        sz = _mm256_blendv_ps(sz, zero, _mm256_cmp_ps(sz, zero, _CMP_LT_OQ));
        sz = _mm256_blendv_ps(sz, highest, _mm256_cmp_ps(highest, sz, _CMP_LT_OQ));
        const __m256i k = _mm256_min_epi32(_mm256_cvttps_epi32(sz), last);
        const __m256 fz = _mm256_sub_ps(sz, _mm256_cvtepi32_ps(k)), gz = _mm256_sub_ps(one, fz);
        alignas(32) int levels[8];
        alignas(32) float fractions[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(levels), k);
        __m128 corner[4][8];
        for (int i = 0; i < 8; ++i) {
            const _place& col = m_places_x[std::size_t(x + i)];
            // The four floats at c0 are N and D of levels k and k+1. The other corners are the
            // next column (+stride), the next row (+below) and both. places keeps cell + 1 inside
            // the grid.
            const float* c0 = cells + col.cell * stride + 2 * levels[i];
            corner[0][i] = _mm_loadu_ps(c0);
            corner[1][i] = _mm_loadu_ps(c0 + stride);
            corner[2][i] = _mm_loadu_ps(c0 + below);
            corner[3][i] = _mm_loadu_ps(c0 + below + stride);
            fractions[i] = col.frac;
        }
        // level() of each corner: N and D between the two levels.
        __m256 N[4], D[4];
        for (int c = 0; c < 4; ++c) {
            // The corner's four values of each lane, as four vectors
            // of one value each.
            const __m128* v = corner[c];
            // Transposes eight 4-float corners: afterwards t[0], t[1], t[2], t[3] hold, lane by
            // lane for pixels x..x+7, N of level k, D of level k, N of level k+1 and D of level
            // k+1.
            const __m256 r0 = _mm256_set_m128(v[4], v[0]), r1 = _mm256_set_m128(v[5], v[1]);
            const __m256 r2 = _mm256_set_m128(v[6], v[2]), r3 = _mm256_set_m128(v[7], v[3]);
            const __m256 lo01 = _mm256_unpacklo_ps(r0, r1), lo23 = _mm256_unpacklo_ps(r2, r3);
            const __m256 hi01 = _mm256_unpackhi_ps(r0, r1), hi23 = _mm256_unpackhi_ps(r2, r3);
            const __m256 t[4] = {_mm256_shuffle_ps(lo01, lo23, _MM_SHUFFLE(1, 0, 1, 0)),
                                 _mm256_shuffle_ps(lo01, lo23, _MM_SHUFFLE(3, 2, 3, 2)),
                                 _mm256_shuffle_ps(hi01, hi23, _MM_SHUFFLE(1, 0, 1, 0)),
                                 _mm256_shuffle_ps(hi01, hi23, _MM_SHUFFLE(3, 2, 3, 2))};
            N[c] = _mm256_add_ps(_mm256_mul_ps(gz, t[0]), _mm256_mul_ps(fz, t[2]));
            D[c] = _mm256_add_ps(_mm256_mul_ps(gz, t[1]), _mm256_mul_ps(fz, t[3]));
        }
        const __m256 fx = _mm256_load_ps(fractions), gx = _mm256_sub_ps(one, fx);
        __m256 sums[2];
        // Bilinear in space: gx/fx mix the two columns and gy/fy the two rows, once for the N sums
        // and once for the D sums.
        for (int j = 0; j < 2; ++j) {
            const __m256* v = j == 0 ? N : D;
            const __m256 top = _mm256_add_ps(_mm256_mul_ps(v[0], gx), _mm256_mul_ps(v[1], fx));
            const __m256 bottom = _mm256_add_ps(_mm256_mul_ps(v[2], gx), _mm256_mul_ps(v[3], fx));
            sums[j] = _mm256_add_ps(_mm256_mul_ps(top, gy), _mm256_mul_ps(bottom, fy));
        }
        const __m256 result = _mm256_div_ps(_mm256_add_ps(sums[0], _mm256_mul_ps(z, h)),
                                            _mm256_add_ps(sums[1], h));
        _mm256_storeu_ps(out + x, _mm256_blendv_ps(z, result, finite));
    }
    return x;
}
#endif

void _edge_aware_grid::scatter(const plane& P, _task_controller& ctl) {
    const int W = P.width(), H = P.height(), t = m_t, n = m_levels;
    // Levels within the table's argument extent, steps()/scale(), converted by inv_delta and
    // rounded up by one. spread[j + reach] is the table's value at j level steps.
    const int reach = int(float(m_T->steps()) / m_T->scale() * m_inv_delta) + 1;
    std::vector<float> spread(std::size_t(2 * reach + 1));
    for (int j = -reach; j <= reach; ++j)
        spread[std::size_t(j + reach)] = (*m_T)(float(j) * m_delta);
    // The copy of a cell's levels lives as long as the loop's piece.
    threads::parallel_for_rows(ctl, m_rows - 2, [&, levels = std::vector<float>()](int row) mutable {
        // Consecutive pixels mostly add to the same sums, each addition
        // waiting for the one before: the row is taken in four parts of
        // whole cells side by side, a pixel of each at a time, which
        // keeps every cell's order of additions.
        constexpr int kParts = 4;
        // Splits the interior columns into four parts, e.g. W = 100 and t = 4 give 25 cells,
        // part_cells = 7 and part = 28 pixels. Pixel 30 is then j = 1, i = 2, cell 1·7 + 1 = 8,
        // which equals 30/4 + 1. Each task writes only grid row row + 1, so rows do not share
        // sums.
        const int part_cells = (m_cols - 2 + kParts - 1) / kParts;
        const int part = part_cells * t;
        for (int y = row * t; y < std::min(H, (row + 1) * t); ++y) {
            const float* p = P.row_begin(y);
            for (int i = 0, col = 1, in_cell = 0; i < part; ++i) {
                for (int j = 0; j < kParts; ++j) {
                    const int x = j * part + i;
                    if (x >= W) break;
                    const float v = p[x];
                    if (!(v >= -FLT_MAX && v <= FLT_MAX)) continue;
                    // Linear split between levels k and k+1: a value a quarter of the way past
                    // level k adds 0.75 of its value and weight to k and 0.25 to k+1.
                    const float s = std::clamp((v - m_zmin) * m_inv_delta, 0.f, float(n - 1));
                    const int k = std::min(int(s), n - 2);
                    const float f = s - float(k);
                    float* c = cell(row + 1, j * part_cells + col) + 2 * k;
                    c[0] += (1.f - f) * v;
                    c[1] += 1.f - f;
                    c[2] += f * v;
                    c[3] += f;
                }
                if (++in_cell == t) {
                    in_cell = 0;
                    ++col;
                }
            }
        }
        // A cell's pixels usually fill a few levels only: those are
        // spread, level by level.
        for (int col = 1; col < m_cols - 1; ++col) {
            // The cell is zeroed after its levels are copied, so it ends up holding only the
            // spread sums. Levels with zero weight add nothing and are skipped.
            float* c = cell(row + 1, col);
            levels.assign(c, c + 2 * n);
            std::fill_n(c, 2 * n, 0.f);
            for (int j = 0; j < n; ++j) {
                const float N = levels[std::size_t(2 * j)], D = levels[std::size_t(2 * j + 1)];
                if (D == 0.f) continue;
                for (int k = std::max(0, j - reach); k <= std::min(n - 1, j + reach); ++k) {
                    const float u = spread[std::size_t(k - j + reach)];
                    c[2 * k] += u * N;
                    c[2 * k + 1] += u * D;
                }
            }
        }
    });
}

void _edge_aware_grid::blur(float L, int J, _task_controller& ctl) {
    const int t = m_t;
    // The Gaussian is sampled at multiples of t over Jc = ceil(J/t) cells, with its variance
    // reduced by (t²−1)/4. After normalising, its taps sum to 1/t, which is exactly 1 when t = 1.
    const float variance = 0.5f * L * L - 0.25f * float(t * t - 1);
    const int Jc = (J + t - 1) / t;
    std::vector<float> kc(std::size_t(2 * Jc + 1));
    double sum = 0.0;
    for (int d = -Jc; d <= Jc; ++d) {
        const float x = float(d * t);
        sum += kc[std::size_t(d + Jc)] = std::exp(-x * x / (2.f * variance));
    }
    const float norm = float(1.0 / (sum * t));
    for (float& k : kc) k *= norm;
    const std::int64_t stride = std::int64_t(m_levels) * 2;
    const std::int64_t row_length = std::int64_t(m_cols) * stride;
    // In place, through a copy of the row (of a block of columns) per
    // thread.
    tbb::enumerable_thread_specific<std::vector<float>> copies;
    _task_controller_scaled rows_ctl(ctl, 0.f, 0.5f);
    // Convolves along each grid row from a per-thread copy of that row. Taps past the grid's edge
    // are dropped without renormalising.
    threads::parallel_for_rows(rows_ctl, m_rows, [&](int row) {
        std::vector<float>& in = copies.local();
        float* out = cell(row, 0);
        in.assign(out, out + row_length);
        for (int col = 0; col < m_cols; ++col) {
            float* o = out + col * stride;
            std::fill_n(o, stride, 0.f);
            for (int d = std::max(-Jc, -col); d <= std::min(Jc, m_cols - 1 - col); ++d) {
                const float c = kc[std::size_t(d + Jc)];
                const float* i = in.data() + (col + d) * stride;
                for (std::int64_t j = 0; j < stride; ++j) o[j] += c * i[j];
            }
        }
    });
    // Convolves down the grid rows in 512-float slices of a row. Each task copies its slice from
    // every row, so it writes only floats no other task reads. This pass starts only after every
    // row of the previous pass is done.
    constexpr std::int64_t kBlock = 512;
    const int blocks = int((row_length + kBlock - 1) / kBlock);
    _task_controller_scaled cols_ctl(ctl, 0.5f, 1.f);
    threads::parallel_for_rows(cols_ctl, blocks, [&](int block) {
        const std::int64_t begin = block * kBlock;
        const std::int64_t width = std::min(kBlock, row_length - begin);
        std::vector<float>& in = copies.local();
        in.resize(std::size_t(m_rows * width));
        for (int row = 0; row < m_rows; ++row)
            std::copy_n(cell(row, 0) + begin, width, in.data() + row * width);
        for (int row = 0; row < m_rows; ++row) {
            float* o = cell(row, 0) + begin;
            std::fill_n(o, width, 0.f);
            for (int d = std::max(-Jc, -row); d <= std::min(Jc, m_rows - 1 - row); ++d) {
                const float c = kc[std::size_t(d + Jc)];
                const float* i = in.data() + (row + d) * width;
                for (std::int64_t j = 0; j < width; ++j) o[j] += c * i[j];
            }
        }
    });
}

std::vector<_edge_aware_grid::_place> _edge_aware_grid::places(int pixels, int t) {
    std::vector<_place> out(static_cast<std::size_t>(pixels));
    const float half = float(t - 1) * 0.5f, inv_t = 1.f / float(t);
    for (int i = 0; i < pixels; ++i) {
        // The pixel's position measured from cell centres, e.g. t = 4: i = 0 gives s = −0.375,
        // cell 0 (the border), frac 0.625. i = 2 gives s = 0.125, cell 1, frac 0.125. frac weights
        // the next cell.
        const float s = (float(i) - half) * inv_t;
        const float lower = std::floor(s);
        // Cell c of the image is grid cell c + 1.
        out[std::size_t(i)] = {int(lower) + 1, s - lower};
    }
    return out;
}

}  // namespace vov::image
