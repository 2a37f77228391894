#include "vivirovar/average.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include <tbb/enumerable_thread_specific.h>

#include "vivirovar/edge_aware_grid.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/utils/simd4.h"
#include "vivirovar/utils/simd8.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::image {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/average";

using utils::simd::load4;
using utils::simd::v4sf;
using utils::simd::v4si;
using utils::simd::v8sf;
using utils::simd::v8si;

using plane = _raster_channel<float>;
// Planes that their pass writes whole start unset.
constexpr plane::_uninitialized kUnset{};

// ---------------------------------------------------------------------------
// Spatial kernels

class _convolution_kernel_1D {
public:
    explicit _convolution_kernel_1D(float radius) {
        VOV_ASSERT_AT(95, radius >= 0.f);
        m_L = radius + 0.5f;
        m_extent = kWeightCut * m_L;
        const double J = std::ceil(double(m_extent));
        if (!(J <= double(G_MAX_KERNEL_REACH)))
            brxthrowif_impl<_brxerror_bad_argument>(kSource, __LINE__,
                                                    intl::_dgettext(G_CORE_DOMAIN).tr("Averaging radius too large"));
        m_intradius = int(J);
        VOV_ASSERT_AT(96, m_intradius >= 1);
        m_weights = utils::_autobuf<float>(std::int64_t(2) * m_intradius + 1);
        m_center = m_weights.data() + m_intradius;
        const float L2 = m_L * m_L;
        float sum = 0.f;
        for (int i = -m_intradius; i <= m_intradius; ++i) {
            m_center[i] = std::exp(-float(std::int64_t(i) * i) / L2);
            sum += m_center[i];
        }
        const float norm = 1.f / sum;
        for (int i = -m_intradius; i <= m_intradius; ++i) m_center[i] *= norm;
    }

    int radius() const { return m_intradius; }
    // Weight of offset i, -radius() <= i <= radius().
    float operator[](int i) const { return m_center[i]; }
    const float* center() const { return m_center; }
    // The Gaussian as the edge-aware grid takes it.
    _spatial_gaussian spatial() const { return {m_L, m_intradius, m_center[0] * m_center[0]}; }

private:
    float m_L = 0.f;
    float m_extent = 0.f;
    int m_intradius = 0;
    utils::_autobuf<float> m_weights;
    float* m_center = nullptr;
};

// The kernel's rows and columns as far as they reach on `plane`: every
// window is cut to the plane, so a kernel wider than the plane keeps only
// the weights a window reads (at least one on each side of the centre).
class _convolution_kernel_2D {
public:
    _convolution_kernel_2D(float radius, const plane& on)
        : m_kernel(radius),
          m_radius(std::min(m_kernel.radius(), std::max(std::max(on.width(), on.height()) - 1, 1))),
          m_size(2 * m_radius + 1),
          m_weights(std::int64_t(m_size) * m_size), m_rows(m_size) {
        for (int dy = -m_radius; dy <= m_radius; ++dy) {
            float* row = m_weights.data() + std::int64_t(dy + m_radius) * m_size + m_radius;
            for (int dx = -m_radius; dx <= m_radius; ++dx) row[dx] = m_kernel[dy] * m_kernel[dx];
            m_rows[dy + m_radius] = row;
        }
        m_center = m_rows.data() + m_radius;
    }

    int radius() const { return m_radius; }
    // Row dy of the kernel, indexed by dx from -radius() to radius().
    const float* row(int dy) const { return m_center[dy]; }
    float at(int dy, int dx) const { return m_center[dy][dx]; }

private:
    _convolution_kernel_1D m_kernel;
    int m_radius;
    int m_size;
    utils::_autobuf<float> m_weights;
    utils::_autobuf<float*> m_rows;
    float** m_center = nullptr;
};

// ---------------------------------------------------------------------------
// Grid reduction and interpolation

struct _grid {
    int step = 1;          // t
    float radius = 0.f;    // r / t
    int width = 0;         // ceil(W / t)
    int height = 0;        // ceil(H / t)
};

_grid grid_for(float radius, float gridradius, int width, int height) {
    _grid grid;
    if (radius > gridradius) {
        const bool radius_is_finite = std::isfinite(radius);
        VOV_ASSERT(radius_is_finite);
        grid.step = int(std::min(std::floor(radius / gridradius), float(1 << 30)));
    }
    grid.radius = radius / float(grid.step);
    grid.width = int((std::int64_t(width) + grid.step - 1) / grid.step);
    grid.height = int((std::int64_t(height) + grid.step - 1) / grid.step);
    return grid;
}

// The plane of block means of step x step blocks (smaller at the far edges),
// for steps of 2 and more.
plane reduce(const plane& source, const _grid& grid, _task_controller& ctl) {
    plane reduced(grid.width, grid.height, kUnset);
    const int W = source.width(), H = source.height(), t = grid.step;
    threads::parallel_for_rows(ctl, grid.height, [&](int yr) {
        float* out = reduced.row_begin(yr);
        const std::int64_t y_begin = std::int64_t(yr) * t;
        const int y_end = int(std::min<std::int64_t>(y_begin + t, H));
        // Adding whole rows, left to right, into the blocks' sums keeps each
        // block's order of additions: row by row, left to right.
        std::fill_n(out, grid.width, 0.f);
        for (int y = int(y_begin); y < y_end; ++y) {
            const float* in = source.row_begin(y);
            for (int xr = 0; xr < grid.width; ++xr) {
                const std::int64_t x_begin = std::int64_t(xr) * t;
                const int x_end = int(std::min<std::int64_t>(x_begin + t, W));
                float sum = out[xr];
                for (int x = int(x_begin); x < x_end; ++x) sum += in[x];
                out[xr] = sum;
            }
        }
        const int rows = y_end - int(y_begin);
        for (int xr = 0; xr < grid.width; ++xr) {
            const std::int64_t x_begin = std::int64_t(xr) * t;
            const int cols = int(std::min<std::int64_t>(x_begin + t, W) - x_begin);
            out[xr] /= float(rows * cols);
        }
    });
    return reduced;
}

// The source on the grid: itself for step 1 (only the progress of the pass
// is reported), else the plane of block means, kept in `room`.
const plane& reduced_source(const plane& source, const _grid& grid, _task_controller& ctl,
                            std::optional<plane>& room) {
    if (grid.step == 1) {
        threads::parallel_for_rows(ctl, grid.height, [](int) {});
        return source;
    }
    room.emplace(reduce(source, grid, ctl));
    return *room;
}

// Where each full-size column (or row) falls between the reduced ones: the
// reduced index k has its centre at k * t + (t - 1) / 2.
struct _axis {
    std::vector<int> lower;   // floor of the reduced coordinate (may be -1)
    std::vector<int> near;    // neighbour weighted by `weight` (mirrored at 0)
    std::vector<int> far;     // the other neighbour (clamped at the end)
    std::vector<float> weight;

    _axis(int full, int reduced, int t)
        : lower(std::size_t(full)), near(std::size_t(full)), far(std::size_t(full)),
          weight(std::size_t(full)) {
        const float offset = float(t - 1) * -0.5f;
        // With a single reduced column there is nothing to mirror onto but
        // the column itself.
        const int mirror = std::min(1, reduced - 1);
        for (int i = 0; i < full; ++i) {
            const float s = (offset + float(i)) / float(t);
            const int k = int(std::floor(s));
            lower[std::size_t(i)] = k;
            weight[std::size_t(i)] = float(k + 1) - s;
            near[std::size_t(i)] = k < 0 ? mirror : std::min(k, reduced - 1);
            far[std::size_t(i)] = std::min(k + 1, reduced - 1);
        }
    }
};

// Bilinear value between columns c0 (with weight fx) and c1 of the two
// reduced rows s0 (with weight fy) and s1.
inline float bilinear(const float* s0, const float* s1, int c0, int c1, float fx, float fy) {
    return (fx * s0[c0] + (1.f - fx) * s0[c1]) * fy + (fx * s1[c0] + (1.f - fx) * s1[c1]) * (1.f - fy);
}

// Bilinear value of S at full-size column i of the two reduced rows r0 (with
// weight fy) and r1.
inline float bilinear(const float* s0, const float* s1, const _axis& cols, std::size_t i, float fy) {
    return bilinear(s0, s1, cols.near[i], cols.far[i], cols.weight[i], fy);
}

// ---------------------------------------------------------------------------
// Masks

// What a pixel whose mask sample is <= 0 becomes.
enum class _left_out {
    source,  // its source value (the Gaussian)
    zero,    // 0 (the edge-aware filters)
};

// Row y of the averages o blended with its source values src by the mask
// (none: o stays): (1 - m) * source + m * average where the mask sample m
// is above 0.
void blend_by_mask(const plane* mask, int y, const float* src, float* o, _left_out left_out) {
    if (!mask) return;
    const float* m = mask->row_begin(y);
    for (int x = 0; x < mask->width(); ++x)
        o[x] = m[x] <= 0.f ? (left_out == _left_out::source ? src[x] : 0.f)
                           : (1.f - m[x]) * src[x] + m[x] * o[x];
}

// ---------------------------------------------------------------------------
// Separable Gaussian

// a += c * the vector at p (vectors by reference: their width may be one
// the caller's target alone has).
template <class V>
[[gnu::always_inline]] inline void add_product(V& a, const V& c, const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    a += c * v;
}

// Weighted sums in registers. out[x] = the sum over k = 0..n-1 of
// c[k] * src[k][x], added in that order to 0 for each x in [begin, end):
// the order in which a sweep of the whole row per term adds them, so the
// sums are the same to the bit, without storing and reloading a partial sum
// per term. Vectors of V (four or eight floats), four of them at a time.
template <class V>
[[gnu::always_inline]] inline void weighted_sums(const float* const* src, const float* c, int n,
                                                 float* out, int begin, int end) {
    constexpr int L = int(sizeof(V) / sizeof(float));
    int x = begin;
    for (; x + 4 * L <= end; x += 4 * L) {
        V a0 = {}, a1 = {}, a2 = {}, a3 = {};
        for (int k = 0; k < n; ++k) {
            V ck;
            for (int l = 0; l < L; ++l) ck[l] = c[k];
            const float* q = src[k] + x;
            add_product(a0, ck, q);
            add_product(a1, ck, q + L);
            add_product(a2, ck, q + 2 * L);
            add_product(a3, ck, q + 3 * L);
        }
        std::memcpy(out + x, &a0, sizeof a0);
        std::memcpy(out + x + L, &a1, sizeof a1);
        std::memcpy(out + x + 2 * L, &a2, sizeof a2);
        std::memcpy(out + x + 3 * L, &a3, sizeof a3);
    }
    for (; x + L <= end; x += L) {
        V a = {};
        for (int k = 0; k < n; ++k) {
            V ck;
            for (int l = 0; l < L; ++l) ck[l] = c[k];
            add_product(a, ck, src[k] + x);
        }
        std::memcpy(out + x, &a, sizeof a);
    }
    for (; x < end; ++x) {
        float a = 0.f;
        for (int k = 0; k < n; ++k) a += c[k] * src[k][x];
        out[x] = a;
    }
}

void weighted_sums_sse(const float* const* src, const float* c, int n, float* out, int begin,
                       int end) {
    weighted_sums<v4sf>(src, c, n, out, begin, end);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same sums eight at a time on processors with AVX2 (separate
// multiplies and adds, as everywhere: the results do not change).
[[gnu::target("avx2")]] void weighted_sums_avx2(const float* const* src, const float* c, int n,
                                                float* out, int begin, int end) {
    weighted_sums<v8sf>(src, c, n, out, begin, end);
}
#endif

using weighted_sums_fn = void (*)(const float* const*, const float*, int, float*, int, int);

weighted_sums_fn pick_weighted_sums() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (utils::cpu_has_avx2()) return weighted_sums_avx2;
#endif
    return weighted_sums_sse;
}

const weighted_sums_fn g_weighted_sums = pick_weighted_sums();

// Terms of a sum kept on the stack; wider kernels sweep the row per term.
constexpr int kMaxRegisterTerms = 64;

void convolve_rows(const plane& in, plane& out, const _convolution_kernel_1D& w,
                   _task_controller& ctl) {
    const int Wr = in.width(), J = w.radius();
    threads::parallel_for_rows(ctl, in.height(), [&](int y) {
        const float* p = in.row_begin(y);
        float* r = out.row_begin(y);
        const auto border = [&](int x) {
            const int a = std::min(J, x), b = std::min(J, Wr - 1 - x);
            float num = 0.f, den = 0.f;
            for (int i = -a; i <= b; ++i) {
                num += w[i] * p[x + i];
                den += w[i];
            }
            r[x] = num / den;
        };
        const int inner_begin = std::min(J, Wr), inner_end = std::max(inner_begin, Wr - J);
        for (int x = 0; x < inner_begin; ++x) border(x);
        for (int x = inner_end; x < Wr; ++x) border(x);
        if (2 * J + 1 <= kMaxRegisterTerms) {
            const float* taps[kMaxRegisterTerms];
            for (int i = -J; i <= J; ++i) taps[i + J] = p + i;
            g_weighted_sums(taps, w.center() - J, 2 * J + 1, r, inner_begin, inner_end);
            return;
        }
        for (int x = inner_begin; x < inner_end; ++x) r[x] = 0.f;
        for (int i = -J; i <= J; ++i) {
            const float wi = w[i];
            const float* pi = p + i;
            for (int x = inner_begin; x < inner_end; ++x) r[x] += wi * pi[x];
        }
    });
}

// Where the Gaussian's full-size rows go: row(y) is the memory row y is
// written to, done(y) is called once it is complete.
struct _rows_into_plane {
    plane* destination;
    float* row(int y) const { return destination->row_begin(y); }
    void done(int) const {}
};

// Rows that are only looked at: each is written to a scratch row of the
// thread and its smallest normal, finite value kept (+inf when none).
class _row_minima {
public:
    _row_minima(int width, int height)
        : m_width(width), m_minima(std::size_t(height), INFINITY),
          m_scratch([width] { return std::vector<float>(std::size_t(width)); }) {}

    float* row(int) const { return m_scratch.local().data(); }
    void done(int y) const {
        const float* a = m_scratch.local().data();
        float smallest = INFINITY;
        for (int x = 0; x < m_width; ++x) {
            const float v = a[x];
            smallest = (v > FLT_MIN && v < FLT_MAX && v < smallest) ? v : smallest;
        }
        m_minima[std::size_t(y)] = smallest;
    }
    // The smallest of the row minima; the order does not matter for a
    // minimum.
    float smallest() const {
        float s = INFINITY;
        for (const float v : m_minima) s = v < s ? v : s;
        return s;
    }

private:
    int m_width;
    mutable std::vector<float> m_minima;
    mutable tbb::enumerable_thread_specific<std::vector<float>> m_scratch;
};

template <class Rows>
void convolve_cols(const plane& in, const Rows& out, const _convolution_kernel_1D& w,
                   _task_controller& ctl) {
    const int Wr = in.width(), Hr = in.height(), J = w.radius();
    threads::parallel_for_rows(ctl, Hr, [&](int y) {
        const int a = std::min(J, y), b = std::min(J, Hr - 1 - y);
        float u = 1.f;
        if (a != J || b != J) {
            u = 0.f;
            for (int i = -a; i <= b; ++i) u += w[i];
        }
        float* q = out.row(y);
        if (a + b + 1 <= kMaxRegisterTerms) {
            const float* rows[kMaxRegisterTerms];
            float c[kMaxRegisterTerms];
            for (int i = -a; i <= b; ++i) {
                rows[i + a] = in.row_begin(y + i);
                c[i + a] = w[i] / u;
            }
            g_weighted_sums(rows, c, a + b + 1, q, 0, Wr);
        } else {
            std::fill_n(q, Wr, 0.f);
            for (int i = -a; i <= b; ++i) {
                const float c = w[i] / u;
                const float* r = in.row_begin(y + i);
                for (int x = 0; x < Wr; ++x) q[x] += c * r[x];
            }
        }
        out.done(y);
    });
}

// The Gaussian average of source, row by row into `out`; mask (optional)
// blends it with the source as _gauss_average documents.
template <class Rows>
void gauss_average_rows(const plane& source, _task_controller& ctl, float radius,
                        float gridradius, const plane* mask, const Rows& out) {
    const int W = source.width(), H = source.height();
    const _grid grid = grid_for(radius, gridradius, W, H);
    _task_controller_scaled reduce_ctl(ctl, 0.f, 0.1f);
    std::optional<plane> reduced;
    const plane& P = reduced_source(source, grid, reduce_ctl, reduced);
    const _convolution_kernel_1D kernel(grid.radius);

    plane R(grid.width, grid.height, kUnset);
    _task_controller_scaled row_ctl(ctl, 0.1f, 0.4f);
    convolve_rows(P, R, kernel, row_ctl);
    // The block means are done with: their memory goes back to the pool for
    // the column pass's plane, which has their size.
    reduced.reset();

    _task_controller_scaled col_ctl(ctl, 0.4f, 0.7f);
    _task_controller_scaled interp_ctl(ctl, 0.7f, 1.f);
    if (grid.step == 1) {
        // At full resolution the interpolation is the identity: the column
        // pass writes the result, and only the mask remains to apply (the
        // rows' owner then holds them whole).
        constexpr bool kWholeRows = std::is_same_v<Rows, _rows_into_plane>;
        VOV_ASSERT(!mask || kWholeRows);
        convolve_cols(R, out, kernel, col_ctl);
        threads::parallel_for_rows(interp_ctl, H, [&](int y) {
            blend_by_mask(mask, y, source.row_begin(y), out.row(y), _left_out::source);
        });
        return;
    }
    plane Q(grid.width, grid.height, kUnset);
    convolve_cols(R, _rows_into_plane{&Q}, kernel, col_ctl);

    const _axis cols(W, grid.width, grid.step), rows(H, grid.height, grid.step);
    threads::parallel_for_rows(interp_ctl, H, [&](int y) {
        const std::size_t yi = std::size_t(y);
        const float* s0 = Q.row_begin(rows.near[yi]);
        const float* s1 = Q.row_begin(rows.far[yi]);
        const float fy = rows.weight[yi];
        float* o = out.row(y);
        for (int x = 0; x < W; ++x) o[x] = bilinear(s0, s1, cols, std::size_t(x), fy);
        blend_by_mask(mask, y, source.row_begin(y), o, _left_out::source);
        out.done(y);
    });
}

void fill_gauss_average(const plane& source, _task_controller& ctl, float radius,
                        float gridradius, const plane* mask, plane& destination) {
    gauss_average_rows(source, ctl, radius, gridradius, mask, _rows_into_plane{&destination});
}

// ---------------------------------------------------------------------------
// Edge-aware average

// One edge-aware sample of P at (x, y) around the centre value z.
float convolution_2d_at_point_center_changed(const plane& P, int x, int y,
                                             const _convolution_kernel_2D& K,
                                             const _tabulated_exp2& T, float z) {
    const int J = K.radius(), Wp = P.width(), Hp = P.height();
    const int a = std::min(J, y), b = std::min(J, Hp - 1 - y);
    const int l = std::min(J, x), k = std::min(J, Wp - 1 - x);
    float N = 0.f, D = 0.f;
    // Adds the sample v with the range weight w, kernel weight kw.
    const auto add = [&](float v, float w, float kw) {
        const float u = kw * w;
        // A sample beyond the table (NaN or infinite too) adds nothing.
        N += u == 0.f ? 0.f : u * v;
        D += u;
    };
    // The samples of row dy from the offset `from` down to `to`.
    const auto add_row = [&](int dy, int from, int to) {
        const float* p = P.row_begin(y + dy) + x;
        const float* kr = K.row(dy);
        for (int dx = from; dx >= to; --dx) add(p[dx], T(p[dx] - z), kr[dx]);
    };
    for (int dy = -a; dy < 0; ++dy) add_row(dy, k, -l);
    add_row(0, k, 1);
    // The centre, whose range weight the sample takes.
    const float centre = T(P.row_begin(y)[x] - z);
    add(P.row_begin(y)[x], centre, K.at(0, 0));
    add_row(0, -1, -l);
    for (int dy = 1; dy <= b; ++dy) add_row(dy, k, -l);
    float sample;
    centred(N, D, z, centre, K.at(0, 0), T.at(0), sample);
    return sample;
}

// The range weights of the lanes of V (VI: the integers of the same lanes)
// at once, as the single-sample form takes them from the table.
template <class V, class VI>
class _lane_weights {
public:
    static constexpr int kLanes = int(sizeof(V) / sizeof(float));

    explicit _lane_weights(const _tabulated_exp2& T) : m_table(T.table()) {
        for (int i = 0; i < kLanes; ++i) {
            m_scale[i] = T.scale();
            m_steps[i] = float(T.steps());
        }
    }

    // The weight of a difference of 0.
    float first() const { return m_table[0]; }

    // The range weight w of the sample v of each lane around z.
    [[gnu::always_inline]] void at(const V& v, const V& z, V& w) const {
        // (A scalar operand stands for a vector of it in every lane.)
        const V m = (V)((VI)((v - z) * m_scale) & 0x7fffffff);
        // Beyond the table (also NaN): the last entry, weight 0.
        const VI inside = m < m_steps;
        const V capped = (V)(((VI)m & inside) | ((VI)m_steps & ~inside));
        const VI idx = __builtin_convertvector(capped, VI);
        for (int i = 0; i < kLanes; ++i) w[i] = m_table[idx[i]];
    }

    // Adds the sample v of each lane, weighted by kw and its range weight w
    // around z, to N and the weight to D; a weight of 0 adds nothing to N.
    [[gnu::always_inline]] void add(const V& v, const V& z, float kw, V& N, V& D, V& w) const {
        at(v, z, w);
        add_weighted(v, w, kw, N, D);
    }

    // The same given the range weights w.
    [[gnu::always_inline]] void add_weighted(const V& v, const V& w, float kw, V& N, V& D) const {
        const V u = kw * w;
        const V uv = u * v;
        N += (V)((VI)uv & (u != 0.f));
        D += u;
    }

private:
    const float* m_table;
    V m_scale;
    V m_steps;
};

// Adds the samples of row dy of the window, from the offset `from` down to
// `to`, to the sums of each lane of V around z (load(row, dx, v) takes the
// lanes' samples of a row at the offset dx).
template <class V, class VI, class Load>
[[gnu::always_inline]] inline void add_window_row(const plane& P, int y, int dy, int from, int to,
                                                  const V& z, const _convolution_kernel_2D& K,
                                                  const _lane_weights<V, VI>& weights,
                                                  const Load& load, V& N, V& D) {
    const float* prow = P.row_begin(y + dy);
    const float* kr = K.row(dy);
    for (int dx = from; dx >= to; --dx) {
        V v, w;
        load(prow, dx, v);
        weights.add(v, z, kr[dx], N, D, w);
    }
}

// The edge-aware sample of each lane of V around z in row y of P, over the
// full window across. Each lane accumulates in the order of the
// single-sample form, so the results are the same to the bit.
template <class V, class VI, class Load>
[[gnu::always_inline]] inline void window_lanes(const plane& P, int y, const V& z,
                                                const _convolution_kernel_2D& K,
                                                const _lane_weights<V, VI>& weights,
                                                const Load& load, V& sample) {
    const int J = K.radius();
    const int a = std::min(J, y), b = std::min(J, P.height() - 1 - y);
    V N = {}, D = {};
    for (int dy = -a; dy < 0; ++dy) add_window_row(P, y, dy, J, -J, z, K, weights, load, N, D);
    add_window_row(P, y, 0, J, 1, z, K, weights, load, N, D);
    // The centre, whose range weight the sample takes.
    V v, centre_w;
    load(P.row_begin(y), 0, v);
    weights.add(v, z, K.at(0, 0), N, D, centre_w);
    add_window_row(P, y, 0, -1, -J, z, K, weights, load, N, D);
    for (int dy = 1; dy <= b; ++dy) add_window_row(P, y, dy, J, -J, z, K, weights, load, N, D);
    centred(N, D, z, centre_w, K.at(0, 0), weights.first(), sample);
}

// The lanes of V side by side from column x on.
template <class V>
struct _adjacent_lanes {
    int x;
    [[gnu::always_inline]] void operator()(const float* row, int dx, V& v) const {
        std::memcpy(&v, row + x + dx, sizeof v);
    }
};

// Edge-aware samples of row y of P around the row's own values, the lanes
// of V at a time from column x on while they fit in [x, x_end), all of
// which have the full window across; returns the first column left.
template <class V, class VI>
[[gnu::always_inline]] inline int edge_aware_lanes(const plane& P, int y, int x, int x_end,
                                                   const _convolution_kernel_2D& K,
                                                   const _tabulated_exp2& T, float* out) {
    using weights_t = _lane_weights<V, VI>;
    constexpr int L = weights_t::kLanes;
    const weights_t weights(T);
    const float* centre = P.row_begin(y);
    for (; x + L <= x_end; x += L) {
        V z;
        std::memcpy(&z, centre + x, sizeof z);
        V result;
        window_lanes(P, y, z, K, weights, _adjacent_lanes<V>{x}, result);
        std::memcpy(out + x, &result, sizeof result);
    }
    return x;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at a time on processors with AVX2.
[[gnu::target("avx2")]] int edge_aware_inner8(const plane& P, int y, int x_begin, int x_end,
                                              const _convolution_kernel_2D& K,
                                              const _tabulated_exp2& T, float* out) {
    return edge_aware_lanes<v8sf, v8si>(P, y, x_begin, x_end, K, T, out);
}
#endif

// Edge-aware samples of row y of P around the row's own values, for the
// columns [x_begin, x_end), all of which have the full window across: four
// pixels at a time (eight with AVX2), the rest one by one.
void edge_aware_inner(const plane& P, int y, int x_begin, int x_end,
                      const _convolution_kernel_2D& K, const _tabulated_exp2& T, float* out) {
    int x = x_begin;
#if defined(__x86_64__) && defined(__GNUC__)
    if (utils::cpu_has_avx2()) x = edge_aware_inner8(P, y, x, x_end, K, T, out);
#endif
    x = edge_aware_lanes<v4sf, v4si>(P, y, x, x_end, K, T, out);
    const float* centre = P.row_begin(y);
    for (; x < x_end; ++x)
        out[x] = convolution_2d_at_point_center_changed(P, x, y, K, T, centre[x]);
}

// The range weight of two pixels does not depend on which is the centre
// (|a - b| = |b - a| exactly), so a small window looks each pair up once: a
// block of rows is taken a strip of columns at a time, each row's weights
// towards the pixels after it in the window ("forward": (0, 1..J), then
// (1..J, -J..J)) are kept for the J rows below, and a pixel reads the
// weights towards the pixels before it from the rows above.
constexpr int kMaxPairRadius = 3;
constexpr int kPairRows = 32;
constexpr int kPairStrip = 256;

// G groups of the lanes of V of row y from column x on, with the weights of
// the window's rows at slot[dy + J] (forward ones for dy = 0, whose other
// weights and those of the rows above are read backwards), each indexed by
// column from `origin`.
template <class V, class VI, int G, class Forward>
[[gnu::always_inline]] inline void pair_pixels(const plane& P, int y, int x, int a, int b,
                                               const float* centre, const float* const* slot,
                                               std::ptrdiff_t span, int origin,
                                               const _convolution_kernel_2D& K,
                                               const _lane_weights<V, VI>& weights,
                                               const Forward& forward, float* o) {
    constexpr int L = _lane_weights<V, VI>::kLanes;
    const int J = K.radius();
    const std::ptrdiff_t column = x - origin;
    V z[G], N[G], D[G], centre_w[G];
    for (int g = 0; g < G; ++g) {
        std::memcpy(&z[g], centre + x + g * L, sizeof z[g]);
        N[g] = V{};
        D[g] = V{};
        centre_w[g] = V{};
    }
    for (int dy = -a; dy <= b; ++dy) {
        const float* prow = P.row_begin(y + dy) + x;
        const float* kr = K.row(dy);
        for (int dx = J; dx >= -J; --dx) {
            const float* w_at = nullptr;
            if (dy > 0 || (dy == 0 && dx > 0))
                w_at = slot[J] + forward(dy, dx) * span + column;
            else if (dy < 0 || dx < 0)
                w_at = slot[dy + J] + forward(-dy, -dx) * span + column + dx;
            for (int g = 0; g < G; ++g) {
                V v, w;
                std::memcpy(&v, prow + dx + g * L, sizeof v);
                if (w_at) {
                    std::memcpy(&w, w_at + g * L, sizeof w);
                } else {
                    weights.at(v, z[g], w);
                    centre_w[g] = w;
                }
                weights.add_weighted(v, w, kr[dx], N[g], D[g]);
            }
        }
    }
    for (int g = 0; g < G; ++g) {
        V result;
        centred(N[g], D[g], z[g], centre_w[g], K.at(0, 0), weights.first(), result);
        std::memcpy(o + x + g * L, &result, sizeof result);
    }
}

// Edge-aware samples of the rows [y0, y1) of P around their own values, the
// lanes of V at a time, for the columns [c0, c1) (a multiple of the lanes
// wide), all of which have the full window across; `ring` holds the
// weights. Each lane accumulates in the order of the single-sample form,
// with the same weights, so the results are the same to the bit.
template <class V, class VI>
[[gnu::always_inline]] inline void edge_aware_pairs(const plane& P, int y0, int y1, int c0,
                                                    int c1, const _convolution_kernel_2D& K,
                                                    const _tabulated_exp2& T, plane& out,
                                                    std::vector<float>& ring) {
    using weights_t = _lane_weights<V, VI>;
    constexpr int L = weights_t::kLanes;
    const int J = K.radius(), H = P.height();
    const int offsets = J + J * (2 * J + 1);
    // A row's weights of one offset, indexed by column from c0 - J.
    const int origin = c0 - J;
    const std::ptrdiff_t span = c1 - c0 + 2 * J;
    ring.resize(std::size_t(J + 1) * std::size_t(offsets) * std::size_t(span));
    // The index of the forward offset (dy, dx) among them.
    const auto forward = [J](int dy, int dx) {
        return dy == 0 ? dx - 1 : J + (dy - 1) * (2 * J + 1) + dx + J;
    };
    const auto weights_of = [&](int y, int offset) {
        return ring.data() + (std::ptrdiff_t(y % (J + 1)) * offsets + offset) * span;
    };
    const weights_t weights(T);
    for (int y = std::max(0, y0 - J); y < y1; ++y) {
        const float* centre = P.row_begin(y);
        for (int dy = 0; dy <= J && y + dy < H; ++dy) {
            const float* other = P.row_begin(y + dy);
            for (int dx = dy == 0 ? 1 : -J; dx <= J; ++dx) {
                // Read by the columns [c0, c1) forwards and by those dx
                // further on backwards.
                float* r = weights_of(y, forward(dy, dx));
                const int end = std::max(c1, c1 - dx);
                int x = std::min(c0, c0 - dx);
                for (; x + L <= end; x += L) {
                    V v, z, w;
                    std::memcpy(&v, other + x + dx, sizeof v);
                    std::memcpy(&z, centre + x, sizeof z);
                    weights.at(v, z, w);
                    std::memcpy(r + (x - origin), &w, sizeof w);
                }
                for (; x < end; ++x) r[x - origin] = T(other[x + dx] - centre[x]);
            }
        }
        if (y < y0) continue;
        // Where each row of the window keeps its weights (its ring slot).
        const int a = std::min(J, y), b = std::min(J, H - 1 - y);
        const float* slot[2 * kMaxPairRadius + 1];
        for (int dy = -a; dy <= 0; ++dy) slot[dy + J] = weights_of(y + dy, 0);
        float* o = out.row_begin(y);
        // Two groups of lanes at a time: their sums are independent, so one
        // does not wait for the other's additions.
        int x = c0;
        for (; x + 2 * L <= c1; x += 2 * L)
            pair_pixels<V, VI, 2>(P, y, x, a, b, centre, slot, span, origin, K, weights, forward,
                                  o);
        for (; x < c1; x += L)
            pair_pixels<V, VI, 1>(P, y, x, a, b, centre, slot, span, origin, K, weights, forward,
                                  o);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at a time on processors with AVX2.
[[gnu::target("avx2")]] void edge_aware_pairs8(const plane& P, int y0, int y1, int c0, int c1,
                                               const _convolution_kernel_2D& K,
                                               const _tabulated_exp2& T, plane& out,
                                               std::vector<float>& ring) {
    edge_aware_pairs<v8sf, v8si>(P, y0, y1, c0, c1, K, T, out, ring);
}
#endif

// Four lanes at the columns xr[0..3].
struct _gathered_lanes {
    const int* xr;
    [[gnu::always_inline]] void operator()(const float* row, int dx, v4sf& v) const {
        v = v4sf{row[xr[0] + dx], row[xr[1] + dx], row[xr[2] + dx], row[xr[3] + dx]};
    }
};

// Edge-aware samples of P for four pixels at once: lane i at (xr[i], yr)
// around z[i]; every xr[i] has the full window across.
void edge_aware_gather4(const plane& P, const int xr[4], int yr, const float z4[4],
                        const _convolution_kernel_2D& K, const _tabulated_exp2& T, float out[4]) {
    const _lane_weights<v4sf, v4si> weights(T);
    v4sf result;
    window_lanes(P, yr, load4(z4), K, weights, _gathered_lanes{xr}, result);
    utils::simd::store4(out, result);
}

// The edge-aware average of every pixel of P around its own value, row by
// row into out (same size); pixels whose mask value is <= 0 become 0.
void convolve_2d(const plane& P, plane& out, const _convolution_kernel_2D& K,
                 const _tabulated_exp2& T, const plane* mask, _task_controller& ctl) {
    const int Wp = P.width(), H = P.height(), J = K.radius();
    const int inner_begin = std::min(J, Wp), inner_end = std::max(inner_begin, Wp - J);
    // Row y but for the columns [begin, end) of the inner ones, which are
    // done.
    const auto finish_row = [&](int y, int begin, int end) {
        const float* row = P.row_begin(y);
        float* o = out.row_begin(y);
        for (int x = 0; x < inner_begin; ++x)
            o[x] = convolution_2d_at_point_center_changed(P, x, y, K, T, row[x]);
        for (int x = inner_end; x < Wp; ++x)
            o[x] = convolution_2d_at_point_center_changed(P, x, y, K, T, row[x]);
        edge_aware_inner(P, y, inner_begin, begin, K, T, o);
        edge_aware_inner(P, y, end, inner_end, K, T, o);
        blend_by_mask(mask, y, row, o, _left_out::zero);
    };
#if defined(__x86_64__) && defined(__GNUC__)
    // Columns for eight lanes at a time.
    const int pairs_end = inner_begin + (inner_end - inner_begin) / 8 * 8;
    if (utils::cpu_has_avx2() && J <= kMaxPairRadius && pairs_end > inner_begin && H > 0) {
        _task_controller_tickable ticks(ctl, H);
        const int blocks = (H + kPairRows - 1) / kPairRows;
        threads::parallel_for_limits(
            tbb::blocked_range<int>(0, blocks, 1),
            [&, ring = std::vector<float>()](const tbb::blocked_range<int>& range) mutable {
                for (int block = range.begin(); block != range.end(); ++block) {
                    const int y0 = block * kPairRows, y1 = std::min(H, y0 + kPairRows);
                    for (int y = y0; y < y1; ++y) ticks.tick();
                    for (int c0 = inner_begin; c0 < pairs_end; c0 += kPairStrip)
                        edge_aware_pairs8(P, y0, y1, c0, std::min(pairs_end, c0 + kPairStrip), K,
                                          T, out, ring);
                    for (int y = y0; y < y1; ++y) finish_row(y, inner_begin, pairs_end);
                }
            });
        return;
    }
#endif
    threads::parallel_for_rows(ctl, H, [&](int y) { finish_row(y, inner_begin, inner_begin); });
}

// ---------------------------------------------------------------------------
// Edge-aware average on a grid of levels

// The edge-aware average of every pixel of P around its own value from the
// grid, as convolve_2d gives it.
void convolve_2d(const plane& P, plane& out, const _edge_aware_grid& G, const plane* mask,
                 _task_controller& ctl) {
    const int Wp = P.width();
    threads::parallel_for_rows(ctl, P.height(), [&](int y) {
        const float* row = P.row_begin(y);
        float* o = out.row_begin(y);
        int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        if (utils::cpu_has_avx2()) x = G.sample_own8(y, row, x, Wp, o);
#endif
        for (; x < Wp; ++x) o[x] = G.sample(x, y, row[x], row[x]);
        blend_by_mask(mask, y, row, o, _left_out::zero);
    });
}

void check_mask(const plane& source, const plane& mask) {
    VOV_ASSERT((mask.width() == source.width()) && (mask.height() == source.height()));
}

// The edge-aware average of source into destination: on the grid of levels
// for large windows, else over the full window.
void fill_advanced_average(const plane& source, _task_controller& ctl, float radius, float sigma,
                           const plane* mask, plane& destination) {
    const _tabulated_exp2 T(sigma);
    {
        _task_controller_scaled grid_ctl(ctl, 0.f, 0.5f);
        const std::optional<_edge_aware_grid> G =
            _edge_aware_grid::make(source, _convolution_kernel_1D(radius).spatial(), sigma, T,
                                   source, grid_ctl);
        if (G) {
            _task_controller_scaled sample_ctl(ctl, 0.5f, 1.f);
            convolve_2d(source, destination, *G, mask, sample_ctl);
            return;
        }
    }
    const _convolution_kernel_2D K(radius, source);
    convolve_2d(source, destination, K, T, mask, ctl);
}

}  // namespace

// ---------------------------------------------------------------------------

_gauss_average::_gauss_average(const plane& source, _task_controller& ctl, float radius)
    : plane(source.width(), source.height(), kUnset) {
    fill_gauss_average(source, ctl, radius, 5.f, nullptr, *this);
}

_gauss_average::_gauss_average(const plane& source, _task_controller& ctl, float radius,
                               const plane& mask)
    : plane(source.width(), source.height(), kUnset) {
    check_mask(source, mask);
    fill_gauss_average(source, ctl, radius, 5.f, &mask, *this);
}

float smallest_gauss_average(const plane& source, _task_controller& ctl, float radius) {
    const _row_minima minima(source.width(), source.height());
    gauss_average_rows(source, ctl, radius, 5.f, nullptr, minima);
    return minima.smallest();
}

_advanced_average::_advanced_average(const plane& source, _task_controller& ctl, float radius,
                                     float sigma)
    : plane(source.width(), source.height(), kUnset) {
    fill_advanced_average(source, ctl, radius, sigma, nullptr, *this);
}

_advanced_average::_advanced_average(const plane& source, _task_controller& ctl, float radius,
                                     float sigma, const plane& mask)
    : plane(source.width(), source.height(), kUnset) {
    check_mask(source, mask);
    fill_advanced_average(source, ctl, radius, sigma, &mask, *this);
}

namespace {

void fill_fast_advanced_average(const plane& source, _task_controller& ctl, float radius,
                                float sigma, float maskthreshold, float gridradius,
                                const plane* mask, plane& destination) {
    VOV_ASSERT(gridradius > 0.f);
    const int W = source.width(), H = source.height();
    const _grid grid = grid_for(radius, gridradius, W, H);
    _task_controller_scaled reduce_ctl(ctl, 0.f, 0.1f);
    std::optional<plane> reduced;
    const plane& P = reduced_source(source, grid, reduce_ctl, reduced);
    const _tabulated_exp2 T(sigma);
    // Large windows: every sample, the reduced plane's own and the exact
    // ones around a full-size pixel's value, comes from the grid of levels.
    std::optional<_edge_aware_grid> G;
    {
        _task_controller_scaled grid_ctl(ctl, 0.1f, 0.3f);
        G = _edge_aware_grid::make(P, _convolution_kernel_1D(grid.radius).spatial(), sigma, T,
                                   source, grid_ctl);
    }
    std::optional<_convolution_kernel_2D> K;
    if (!G) K.emplace(grid.radius, P);

    plane S(grid.width, grid.height, kUnset);
    _task_controller_scaled average_ctl(ctl, G ? 0.3f : 0.1f, 0.5f);
    if (G)
        convolve_2d(P, S, *G, nullptr, average_ctl);
    else
        convolve_2d(P, S, *K, T, nullptr, average_ctl);

    const _axis cols(W, grid.width, grid.step), rows(H, grid.height, grid.step);
    _task_controller_scaled fill_ctl(ctl, 0.5f, 1.f);
    // The list of pixels for the exact window and the row of distances from
    // the local mean live as long as the loop's piece.
    threads::parallel_for_rows(fill_ctl, H, [&, exact = std::vector<int>(),
                                             distance = std::vector<float>()](int y) mutable {
        const std::size_t yi = std::size_t(y);
        const int r0 = rows.near[yi], r1 = rows.far[yi];
        const float fy = rows.weight[yi];
        const float *p0 = P.row_begin(r0), *p1 = P.row_begin(r1);
        const float *s0 = S.row_begin(r0), *s1 = S.row_begin(r1);
        const int yr = std::max(rows.lower[yi], 0);
        const float* src = source.row_begin(y);
        const float* m = mask ? mask->row_begin(y) : nullptr;
        float* out = destination.row_begin(y);
        // Interpolated pixels first; the others wait for the exact window.
        exact.clear();
        if (grid.step == 1) {
            // The grid is the image: column x lies between columns x and
            // x + 1 (the last on itself), which the loop below reads in
            // runs. Every pixel is interpolated; those the exact window
            // takes are written again.
            distance.resize(std::size_t(W));
            const float* fx = cols.weight.data();
            float* const d = distance.data();
            // The output row is none of the rows read.
#pragma GCC ivdep
            for (int x = 0; x + 1 < W; ++x) {
                d[x] = std::fabs(src[x] - bilinear(p0, p1, x, x + 1, fx[x], fy));
                out[x] = bilinear(s0, s1, x, x + 1, fx[x], fy);
            }
            d[W - 1] = std::fabs(src[W - 1] - bilinear(p0, p1, W - 1, W - 1, fx[W - 1], fy));
            out[W - 1] = bilinear(s0, s1, W - 1, W - 1, fx[W - 1], fy);
            for (int x = 0; x < W; ++x)
                if (!(m && m[x] <= 0.f) && !(maskthreshold > distance[std::size_t(x)]))
                    exact.push_back(x);
        } else {
            for (int x = 0; x < W; ++x) {
                const std::size_t xi = std::size_t(x);
                if (m && m[x] <= 0.f) continue;
                const float h = src[x];
                if (maskthreshold > std::fabs(h - bilinear(p0, p1, cols, xi, fy)))
                    out[x] = bilinear(s0, s1, cols, xi, fy);
                else
                    exact.push_back(x);
            }
        }
        if (G) {
            for (const int x : exact) {
                const int xr = std::max(cols.lower[std::size_t(x)], 0);
                out[x] = G->sample(xr, yr, src[x], P.row_begin(yr)[xr]);
            }
            exact.clear();
        }
        const int J = K ? K->radius() : 0, Wr = P.width();
        std::size_t k = 0;
        while (k < exact.size()) {
            int xr[4];
            float z[4];
            bool full = k + 4 <= exact.size();
            for (int i = 0; full && i < 4; ++i) {
                xr[i] = std::max(cols.lower[std::size_t(exact[k + i])], 0);
                z[i] = src[exact[k + i]];
                full = xr[i] >= J && xr[i] <= Wr - 1 - J;
            }
            if (full) {
                float v[4];
                edge_aware_gather4(P, xr, yr, z, *K, T, v);
                for (int i = 0; i < 4; ++i) out[exact[k + i]] = v[i];
                k += 4;
            } else {
                const int x = exact[k++];
                out[x] = convolution_2d_at_point_center_changed(
                    P, std::max(cols.lower[std::size_t(x)], 0), yr, *K, T, src[x]);
            }
        }
        blend_by_mask(mask, y, src, out, _left_out::zero);
    });
}

}  // namespace

_fast_advanced_average::_fast_advanced_average(const plane& source, _task_controller& ctl,
                                               float radius, float sigma, float maskthreshold,
                                               float gridradius)
    : plane(source.width(), source.height(), kUnset) {
    fill_fast_advanced_average(source, ctl, radius, sigma, maskthreshold, gridradius, nullptr,
                               *this);
}

_fast_advanced_average::_fast_advanced_average(const plane& source, _task_controller& ctl,
                                               float radius, float sigma, float maskthreshold,
                                               float gridradius, const plane& mask)
    : plane(source.width(), source.height(), kUnset) {
    check_mask(source, mask);
    fill_fast_advanced_average(source, ctl, radius, sigma, maskthreshold, gridradius, &mask,
                               *this);
}

}  // namespace vov::image
