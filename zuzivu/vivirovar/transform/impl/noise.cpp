// The lane vectors of this unit never cross a library boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "vivirovar/transform/impl/noise.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include <immintrin.h>
#include <tbb/task_arena.h>

#include "vivirovar/color.h"
#include "vivirovar/transform/impl/contrast.h"
#include "vivirovar/utils/cpu_features.h"
#include "zuzivu/threads.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::transformation {

namespace {

using plane = image::_raster_channel<float>;

constexpr int kSimilaritySize = 1024;
// The first entries of the similarity table, which two eight-lane registers
// hold for looking up without a gather.
constexpr int kRegisterEntries = 16;

// Adjacent pixels filtered together, each lane with exactly the arithmetic
// of the one-pixel form.
constexpr int kLanes = 8;
typedef float lanes __attribute__((vector_size(4 * kLanes)));

lanes load(const float* p) {
    lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The weight of each lane from the table of kSimilaritySize entries, given
// the lane's position t in it: entry int(t) for t below its size, else (t
// from the size up, or NaN) 0. One lane at a time.
struct _gather_lanes {
    struct bound {
        const float* table;
        void operator()(const lanes& t, lanes& out) const {
            for (int l = 0; l < kLanes; ++l)
                out[l] = t[l] < float(kSimilaritySize) ? table[int(t[l])] : 0.f;
        }
        // The same times the spatial weight ws; `scaled` holds ws times the
        // first 16 entries.
        void operator()(const lanes& t, const float* scaled, const float& ws, lanes& out) const {
            (void)scaled;
            (*this)(t, out);
            out = ws * out;
        }
    };
    bound bind(const float* table) const { return {table}; }
};

// The same with AVX2. Where every lane is below 2 kRegisterEntries or
// weighs 0 (a smooth neighbourhood, or neighbours beyond sigma), look-ups in
// the table's first entries, held in registers, replace the gather, which is
// slow on some processors. Lanes all below kRegisterEntries, most of them,
// take two look-ups and a blend, with no branch on the indices in between
// for mixed neighbourhoods to mispredict; the others four.
struct _gather_avx2 {
    static_assert(kRegisterEntries == 2 * kLanes);
    // Past the register look-ups the indices run from 0 to kSimilaritySize,
    // which marks a lane that weighs 0; with a power of two there, one test
    // of the bits in between tells a lane that needs the gather.
    static_assert((kSimilaritySize & (kSimilaritySize - 1)) == 0 &&
                  kSimilaritySize > 2 * kRegisterEntries);

    // The table has kSimilaritySize entries and a 0 after them.
    struct bound {
        const float* table;
        lanes first, second;  // entries 0 .. 7 and 8 .. 15
        lanes third, fourth;  // entries 16 .. 23 and 24 .. 31

        // Vectors pass by reference: code built without AVX never hands
        // one over by value.
        __attribute__((target("avx2"))) void operator()(const lanes& t, lanes& out) const {
            look(t, first, second, 1.f, false, out);
        }
        __attribute__((target("avx2"))) void operator()(const lanes& t, const float* scaled,
                                                        const float& ws, lanes& out) const {
            lanes low, high;  // not load(): no vector returned across the target change
            std::memcpy(&low, scaled, sizeof low);
            std::memcpy(&high, scaled + kLanes, sizeof high);
            look(t, low, high, ws, true, out);
        }

        // The look-up with the first 16 entries from `low` and `high`,
        // times ws where `weighted` (then they are scaled already, and the
        // others are multiplied by ws as the scaled ones were). ws is read
        // only off the common path.
        __attribute__((target("avx2"), always_inline)) void look(const lanes& t,
                                                                 const lanes& low,
                                                                 const lanes& high,
                                                                 const float& ws,
                                                                 bool weighted,
                                                                 lanes& out) const {
            __m256 at;
            std::memcpy(&at, &t, sizeof at);
            // Lanes from 2^31 up and NaN convert to 0x80000000, which no
            // register look-up takes.
            const __m256i whole = _mm256_cvttps_epi32(at);
            __m256 looked;
            if (_mm256_testz_si256(whole, _mm256_set1_epi32(-kRegisterEntries))) {
                looked = pick(low, high, whole);
            } else {
                // min gives the end for NaN: every lane from the end up, or
                // NaN, has the index kSimilaritySize and weighs 0.
                const __m256 end = _mm256_set1_ps(float(kSimilaritySize));
                const __m256i i = _mm256_cvttps_epi32(_mm256_min_ps(at, end));
                if (_mm256_testz_si256(
                        i, _mm256_set1_epi32(kSimilaritySize - 2 * kRegisterEntries))) {
                    looked = _mm256_blendv_ps(pick(first, second, i), pick(third, fourth, i),
                                              _mm256_castsi256_ps(_mm256_slli_epi32(i, 27)));
                    if (weighted) looked = _mm256_mul_ps(_mm256_set1_ps(ws), looked);
                    // Clears the lanes at the end.
                    const __m256 ends = _mm256_castsi256_ps(
                        _mm256_cmpeq_epi32(i, _mm256_set1_epi32(kSimilaritySize)));
                    looked = _mm256_andnot_ps(ends, looked);
                } else {
                    // Index kSimilaritySize reads the 0 past the table.
                    looked = _mm256_i32gather_ps(table, i, 4);
                    if (weighted) looked = _mm256_mul_ps(_mm256_set1_ps(ws), looked);
                }
            }
            std::memcpy(&out, &looked, sizeof out);
        }

        // Entry i & 15 of the 16 in low and high.
        __attribute__((target("avx2"), always_inline)) static __m256 pick(const lanes& low,
                                                                         const lanes& high,
                                                                         __m256i i) {
            __m256 l, h;
            std::memcpy(&l, &low, sizeof l);
            std::memcpy(&h, &high, sizeof h);
            return _mm256_blendv_ps(_mm256_permutevar8x32_ps(l, i), _mm256_permutevar8x32_ps(h, i),
                                    _mm256_castsi256_ps(_mm256_slli_epi32(i, 28)));
        }
    };
    bound bind(const float* table) const {
        return {table, load(table), load(table + kLanes), load(table + 2 * kLanes),
                load(table + 3 * kLanes)};
    }
};

// 1 / (x * x), kept finite: a square that underflows to 0 gives FLT_MAX, so
// a zero distance still has weight 1 (0 * FLT_MAX is 0, 0 * inf is NaN).
float inverse_square(float x) {
    const float inv = 1.f / (x * x);
    return inv < FLT_MAX ? inv : (inv == inv ? FLT_MAX : inv);
}

// The similarity weight e^(-16 q / s^2) of a squared distance q, sampled in
// 1024 steps of s^2 / 1024; q >= s^2 weighs 0.
class _similarity {
public:
    explicit _similarity(float sigma) : m_L(inverse_square(sigma * 0.01f)) {
        for (int i = 0; i < kSimilaritySize; ++i)
            m_table[i] = std::exp(float(i) * -0.015625f);
        // Read by the gather of an index clamped to the table's size.
        m_table[kSimilaritySize] = 0.f;
    }

    // Entry i of the table, i from 0 to 1023.
    float entry(int i) const { return m_table[i]; }

    float operator()(float q) const {
        // Decided in float: a NaN or an index of 1024 and more weighs 0, and
        // only an index known to be in the table becomes an integer.
        const float t = (q * 1024.f) * m_L;
        return t < float(kSimilaritySize) ? m_table[int(t)] : 0.f;
    }

    // The same for each lane, through a copy that the loops keep in
    // registers; G looks the lanes up, and G::kOneStep says whether t is
    // q times 1024 L in one multiplication (where one_step() holds).
    template <class B, bool OneStep>
    struct _lanes_form {
        float L;
        float scale;  // 1024 L where OneStep
        B look;
        __attribute__((always_inline)) lanes position(const lanes& q) const {
            if constexpr (OneStep)
                return q * scale;
            else
                return (q * 1024.f) * L;
        }
        // Always inlined: a vector never passes by value between functions.
        __attribute__((always_inline)) lanes operator()(const lanes& q) const {
            lanes looked;
            look(position(q), looked);
            return looked;
        }
        // ws times the weight; `scaled` holds ws times the first 16 entries.
        __attribute__((always_inline)) lanes operator()(const lanes& q, const float* scaled,
                                                        const float& ws) const {
            lanes looked;
            look(position(q), scaled, ws, looked);
            return looked;
        }
    };
    template <class G>
    auto lanes_form(G gather) const {
        using B = decltype(gather.bind(m_table));
        return _lanes_form<B, G::kOneStep>{m_L, one_step_scale(), gather.bind(m_table)};
    }

    // Whether the lanes' position in the table takes one multiplication.
    bool one_step() const { return one_step_scale() > 0.f; }

private:
    // q * 1024 is exact short of overflow, and so is 1024 L for L up to
    // FLT_MAX / 1024: then (q * 1024) * L and q * (1024 L) round the same
    // product. Where q * 1024 overflows (q above 2^118), t is infinite, and
    // q * 1024 L is still beyond the table for L from 2^-100 up.
    float one_step_scale() const {
        return m_L >= 0x1p-100f && m_L <= FLT_MAX / 1024.f ? m_L * 1024.f : 0.f;
    }

    float m_L;
    float m_table[kSimilaritySize + 1];
};

// The neighbourhood: half-size n = ceil(2 r + 0.5), no larger than the image
// (offsets beyond it never occur), and the spatial weights
// exp(-(dx^2 + dy^2) / r^2), computed once per call. Row |dy| of the weights
// holds dx = -nx .. nx.
class _neighbourhood {
public:
    _neighbourhood(float radius, int width, int height) {
        const float n = std::ceil(radius + radius + 0.5f);
        const int largest = std::max(width, height);
        m_n = n < float(largest) ? int(n) : largest;  // NaN: the whole image
        m_nx = std::max(0, std::min(m_n, width - 1));
        m_ny = std::max(0, std::min(m_n, height - 1));
        const float k = inverse_square(radius);
        m_weights.resize(std::size_t(m_ny + 1) * std::size_t(row_length()));
        for (int dy = 0; dy <= m_ny; ++dy)
            for (int dx = -m_nx; dx <= m_nx; ++dx) {
                const float d2 = float(std::int64_t(dx) * dx) + float(std::int64_t(dy) * dy);
                m_weights[std::size_t(dy) * std::size_t(row_length()) + std::size_t(dx + m_nx)] =
                    std::exp(-d2 * k);
            }
    }

    int n() const { return m_n; }
    // The reach across rows and along them within the image.
    int nx() const { return m_nx; }
    int ny() const { return m_ny; }
    // The weights of the row at offset dy, indexed by the neighbour's
    // column minus the pixel's column x.
    const float* row(int dy, int x) const {
        return m_weights.data() + std::ptrdiff_t(std::abs(dy)) * row_length() + m_nx - x;
    }
    // The rows or columns of the neighbourhood of c within 0 .. size - 1.
    int first(int c) const { return std::max(0, c - m_n); }
    int last(int c, int size) const { return c < size - m_n ? c + m_n : size - 1; }

private:
    std::ptrdiff_t row_length() const { return 2 * std::ptrdiff_t(m_nx) + 1; }

    int m_n = 0;
    int m_nx = 0;
    int m_ny = 0;
    std::vector<float> m_weights;
};

// One value of a plane, or the values of kLanes adjacent pixels.
template <class T>
T get(const float* p) {
    if constexpr (std::is_same_v<T, float>)
        return *p;
    else
        return load(p);
}

// Writes what get() reads.
template <class T>
void put(float* p, const T& v) {
    std::memcpy(p, &v, sizeof v);
}

// The pixels a T holds, and the value of pixel l of them.
template <class T>
constexpr int kPixels = int(sizeof(T) / sizeof(float));
float pixel_of(float v, int) { return v; }
float pixel_of(const lanes& v, int l) { return v[l]; }

// The mask sample of each pixel of row y, or null without a mask.
const float* mask_row(const plane* mask, int y) {
    return mask ? mask->data() + std::ptrdiff_t(y) * mask->width() : nullptr;
}

// Whether any of the pixels x .. x + kLanes - 1 is to change.
bool any_lane(const float* m, int x) {
    if (!m) return true;
    for (int l = 0; l < kLanes; ++l)
        if (m[x + l] > 0.f) return true;
    return false;
}

// The arithmetic of the brightness filter, for one pixel (T float) or a
// group of adjacent pixels (T lanes); samples are addressed by their index
// in the planes.
struct _brightness_pixels {
    const float* src;  // the copy of plane b
    plane& b;

    template <class T>
    struct centre {
        T u;
    };
    template <class T>
    struct sums {
        T W{}, S{};
    };

    template <class T>
    centre<T> at(std::ptrdiff_t i) const {
        return {get<T>(src + i)};
    }
    template <class T>
    T distance(const centre<T>& c, std::ptrdiff_t j) const {
        const T d = get<T>(src + j) - c.u;
        return d * (0.09f * d);
    }
    template <class T>
    void add(sums<T>& s, const T& weight, std::ptrdiff_t j) const {
        s.W += weight;
        s.S += get<T>(src + j) * weight;
    }
    // The result S / W of the pixels from (x, y) on; with a mask, mixed
    // with the unfiltered value, and only where the mask is above 0.
    template <class T>
    void store(int y, int x, const float* m, const sums<T>& s) const {
        float* out = b.row_begin(y) + x;
        if (!m) {
            put(out, s.S / s.W);
            return;
        }
        const float* u = src + std::ptrdiff_t(y) * b.width() + x;
        for (int l = 0; l < kPixels<T>; ++l) {
            const float ml = m[x + l];
            if (ml > 0.f) out[l] = (pixel_of(s.S, l) * ml) / pixel_of(s.W, l) + (1.f - ml) * u[l];
        }
    }
};

// The arithmetic of the chromatic filter, as _brightness_pixels: the
// distance over b and the scaled chromaticity, the sums of the unfiltered
// chromaticity.
struct _chromatic_pixels {
    const float *pb, *pe, *pf, *ue, *uf;
    plane& e;
    plane& f;

    template <class T>
    struct centre {
        T b, e, f;
    };
    template <class T>
    struct sums {
        T W{}, Se{}, Sf{};
    };

    template <class T>
    centre<T> at(std::ptrdiff_t i) const {
        return {get<T>(pb + i), get<T>(pe + i), get<T>(pf + i)};
    }
    template <class T>
    T distance(const centre<T>& c, std::ptrdiff_t j) const {
        return Dvrx_square(c.b, c.e, c.f, get<T>(pb + j), get<T>(pe + j), get<T>(pf + j));
    }
    template <class T>
    void add(sums<T>& s, const T& weight, std::ptrdiff_t j) const {
        s.W += weight;
        s.Se += get<T>(ue + j) * weight;
        s.Sf += get<T>(uf + j) * weight;
    }
    template <class T>
    void store(int y, int x, const float* m, const sums<T>& s) const {
        const T R = 1.f / s.W;
        float* oe = e.row_begin(y) + x;
        float* of = f.row_begin(y) + x;
        if (!m) {
            put(oe, s.Se * R);
            put(of, s.Sf * R);
            return;
        }
        const std::ptrdiff_t i = std::ptrdiff_t(y) * e.width() + x;
        for (int l = 0; l < kPixels<T>; ++l) {
            const float ml = m[x + l];
            if (!(ml > 0.f)) continue;
            oe[l] = (pixel_of(s.Se, l) * ml) * pixel_of(R, l) + ue[i + l] * (1.f - ml);
            of[l] = (ml * pixel_of(s.Sf, l)) * pixel_of(R, l) + (1.f - ml) * uf[i + l];
        }
    }
};

// The weights of pixel pairs, each computed once for both pixels of the
// pair, over a strip of columns and the rows that still need them.
//
// The weight of a pixel and its neighbour at offset (dx, dy) is the weight
// of the neighbour and the pixel at (-dx, -dy): the distance and the
// spatial weight do not depend on the direction. Each row computes the
// weights towards its forward neighbours (dy > 0, or dy = 0 and dx > 0),
// and reads those towards its backward neighbours from the rows above, where
// they were computed as forward weights; every pixel still adds its
// neighbours in its own order, so the sums keep every bit.
//
// A strip holds kLanes-pixel groups X0 .. X1 - 1 (in columns); its forward
// weights cover the columns X0 - nx .. X1 + nx - 1 that the groups'
// backward neighbours reach. The weights of row offset dy are needed until
// dy rows later, so they are kept in a ring of dy + 1 rows, each holding
// 2 nx + 1 rows of weights (one per dx) of `stride` columns.
class _pair_weights {
public:
    _pair_weights(int nx, int ny, int strip)
        : m_nx(nx),
          m_stride(stride_for(nx, strip)),
          m_weights(std::int64_t(size(nx, ny, strip)), utils::_overwritten{}) {}

    // The floats the weights of a strip of the given width take.
    static std::size_t size(int nx, int ny, int strip) {
        const std::ptrdiff_t rows =
            std::ptrdiff_t(ny + 1) * (ny + 2) / 2 * (2 * std::ptrdiff_t(nx) + 1);
        return std::size_t(rows * stride_for(nx, strip));
    }

    // The weight row of forward offset (0, dy) computed by row y, at the
    // strip's first column less nx; the row of (dx, dy) follows at
    // dx * stride().
    float* row(int dy, int y) {
        const std::ptrdiff_t ring = std::ptrdiff_t(dy) * (dy + 1) / 2 + y % (dy + 1);
        return m_weights.data() + (ring * (2 * std::ptrdiff_t(m_nx) + 1) + m_nx) * m_stride;
    }
    std::ptrdiff_t stride() const { return m_stride; }

private:
    // Whole groups with room to spare, and a few floats more so that rows
    // of weights do not fall on the same cache sets.
    static std::ptrdiff_t stride_for(int nx, int strip) {
        return (std::ptrdiff_t(strip) + 2 * nx + 2 * kLanes - 1) / kLanes * kLanes + 16;
    }

    int m_nx;
    std::ptrdiff_t m_stride;
    // Every weight is computed before it is read: the memory may be reused
    // as it comes.
    utils::_autobuf<float> m_weights;
};

// The narrowest strip worth pair weights, and the widest.
constexpr int kNarrowestStrip = 32;
constexpr int kMostStripGroups = 64;
constexpr int kFarthestPairReach = 64;

// The most floats the pair weights of one strip may take: three quarters of
// a core's second-level cache (the rest holds the rows of the planes the
// strip reads), within the bounds below; the least where the size is not
// known. The strips' width changes the work, never the result.
std::size_t pair_weight_floats() {
    constexpr std::size_t kLeast = 96 * 1024, kMost = 192 * 1024;
    const std::size_t share = utils::cpu_level2_cache_bytes() / 4 * 3 / sizeof(float);
    return std::clamp(share, kLeast, kMost);
}

// The rows of one of the filters, P its arithmetic.
template <class P>
struct _noise_rows {
    const P& pixels;
    const _similarity& similarity;
    const _neighbourhood& hood;
    const plane* mask;
    int w;
    int h;
    // The pixel groups of a row start at columns n, n + kLanes, ... and end
    // before column `groups_end`: each sees all 2 n + 1 columns of its
    // neighbourhood. Pixels left and right of them are filtered one by one.
    int groups_end;
    // Groups per strip of pair weights, or 0 to filter every group directly.
    int strip;
    // For the pair weights: each forward offset's spatial weight times the
    // first 16 entries of the similarity table, offset (dx, dy) at
    // ((dy (2 nx + 1)) + dx + nx) * 16.
    std::vector<float> scaled;

    _noise_rows(const P& p, const _similarity& s, const _neighbourhood& n, const plane* m,
                int width, int height)
        : pixels(p), similarity(s), hood(n), mask(m), w(width), h(height) {
        const std::int64_t room = std::int64_t(w) - 2 * std::int64_t(hood.n());
        groups_end = room >= kLanes ? int(hood.n() + room / kLanes * kLanes) : hood.n();
        strip = 0;
        // Reaches this far never fit (and keep the sizes below in range).
        if (room < kLanes || hood.nx() > kFarthestPairReach) return;
        const std::size_t most = pair_weight_floats();
        for (int groups = kMostStripGroups; groups * kLanes >= kNarrowestStrip; groups /= 2)
            if (_pair_weights::size(hood.nx(), hood.ny(), groups * kLanes) <= most) {
                strip = groups;
                break;
            }
        if (strip == 0) return;
        const int nx = hood.nx();
        scaled.resize(std::size_t(hood.ny() + 1) * std::size_t(2 * nx + 1) * kRegisterEntries);
        for (int dy = 0; dy <= hood.ny(); ++dy)
            for (int dx = -nx; dx <= nx; ++dx)
                for (int i = 0; i < kRegisterEntries; ++i)
                    scaled[scaled_at(dx, dy) + std::size_t(i)] =
                        hood.row(dy, 0)[dx] * similarity.entry(i);
    }

    std::size_t scaled_at(int dx, int dy) const {
        return (std::size_t(dy) * std::size_t(2 * hood.nx() + 1) + std::size_t(dx + hood.nx())) *
               kRegisterEntries;
    }

    // One pixel, its neighbours one by one.
    void pixel(int y, int x, const float* m) const {
        if (m && !(m[x] > 0.f)) return;
        const auto c = pixels.template at<float>(std::ptrdiff_t(y) * w + x);
        typename P::template sums<float> s;
        const int x0 = hood.first(x), x1 = hood.last(x, w);
        for (int yy = hood.first(y); yy <= hood.last(y, h); ++yy) {
            const std::ptrdiff_t at = std::ptrdiff_t(yy) * w;
            const float* ws = hood.row(yy - y, x);
            for (int xx = x0; xx <= x1; ++xx) {
                const float weight = ws[xx] * similarity(pixels.distance(c, at + xx));
                pixels.add(s, weight, at + xx);
            }
        }
        pixels.store(y, x, m, s);
    }

    // The pixels of row y outside the groups.
    void edges(int y) const {
        const float* m = mask_row(mask, y);
        const int left = std::min(hood.n(), w);
        for (int x = 0; x < left; ++x) pixel(y, x, m);
        for (int x = std::max(left, groups_end); x < w; ++x) pixel(y, x, m);
    }

    // The group at column x of row y, each pair weight computed here.
    template <class G>
    void group(int y, int x, const float* m, G gather) const {
        const auto weigh = similarity.lanes_form(gather);
        const auto c = pixels.template at<lanes>(std::ptrdiff_t(y) * w + x);
        typename P::template sums<lanes> s;
        for (int yy = hood.first(y); yy <= hood.last(y, h); ++yy) {
            const std::ptrdiff_t at = std::ptrdiff_t(yy) * w + x;
            const float* ws = hood.row(yy - y, 0);
            for (int dx = -hood.n(); dx <= hood.n(); ++dx) {
                const lanes weight = ws[dx] * weigh(pixels.distance(c, at + dx));
                pixels.add(s, weight, at + dx);
            }
        }
        pixels.store(y, x, m, s);
    }

    // The forward weights of row y for the columns first .. last - 1, row
    // offsets from dy0 on; the group columns of the strip start at x0.
    template <class G>
    void forward(int y, int dy0, int first, int last, int x0, _pair_weights& pairs,
                 G gather) const {
        const int nx = hood.nx();
        const int dy1 = std::min(hood.ny(), h - 1 - y);
        const std::ptrdiff_t stride = pairs.stride();
        const int origin = x0 - nx;
        const auto weigh = similarity.lanes_form(gather);
        const P px = pixels;  // in registers across the stores
        for (int c = first; c < last; c += kLanes) {
            // The last group overlaps its neighbour rather than pass the end;
            // the weights it computes twice come out the same.
            c = std::min(c, last - kLanes);
            const std::ptrdiff_t i = std::ptrdiff_t(y) * w + c;
            if (c >= nx && c + kLanes - 1 + nx <= w - 1) {
                const auto centre = px.template at<lanes>(i);
                for (int dy = dy0; dy <= dy1; ++dy) {
                    const float* ws = hood.row(dy, 0);
                    float* out = pairs.row(dy, y) + (c - origin);
                    const std::ptrdiff_t at = i + std::ptrdiff_t(dy) * w;
                    const float* ws_table = scaled.data() + scaled_at(0, dy);
                    for (int dx = dy == 0 ? 1 : -nx; dx <= nx; ++dx)
                        put(out + dx * stride,
                            weigh(px.distance(centre, at + dx), ws_table + dx * kRegisterEntries,
                                  ws[dx]));
                }
                continue;
            }
            // Columns near the image's edges, one by one; weights towards
            // columns outside the image are never read.
            for (int l = 0; l < kLanes; ++l) {
                const auto centre = pixels.template at<float>(i + l);
                for (int dy = dy0; dy <= dy1; ++dy) {
                    const float* ws = hood.row(dy, 0);
                    float* out = pairs.row(dy, y) + (c + l - origin);
                    const std::ptrdiff_t at = i + l + std::ptrdiff_t(dy) * w;
                    for (int dx = dy == 0 ? 1 : -nx; dx <= nx; ++dx) {
                        const int xx = c + l + dx;
                        out[dx * stride] =
                            xx >= 0 && xx < w
                                ? ws[dx] * similarity(pixels.distance(centre, at + dx))
                                : 0.f;
                    }
                }
            }
        }
    }

    // The B groups from column x of row y from the pair weights, each
    // neighbour offset in turn for all of them (the weights of an offset lie
    // side by side); x0 is the strip's first column.
    template <int B, class G>
    void paired_groups(int y, int x, int x0, const float* m, _pair_weights& pairs,
                       G gather) const {
        const int nx = hood.nx();
        const std::ptrdiff_t stride = pairs.stride();
        const int column = x - x0 + nx;
        const auto weigh = similarity.lanes_form(gather);
        typename P::template sums<lanes> s[B];
        // The weights of the neighbours dx = from .. to of the row at index
        // at, dx = 0 at base, dx + 1 step floats further.
        const auto add_row = [&](const float* base, std::ptrdiff_t step, std::ptrdiff_t at,
                                 int from, int to) {
            for (int dx = from; dx <= to; ++dx) {
                const float* weights = base + dx * step;
                for (int g = 0; g < B; ++g)
                    pixels.add(s[g], load(weights + g * kLanes), at + dx + g * kLanes);
            }
        };
        for (int yy = hood.first(y); yy <= hood.last(y, h); ++yy) {
            const std::ptrdiff_t at = std::ptrdiff_t(yy) * w + x;
            if (yy < y) {
                // Computed by row yy towards (-dx, y - yy).
                add_row(pairs.row(y - yy, yy) + column, 1 - stride, at, -nx, nx);
            } else if (yy > y) {
                add_row(pairs.row(yy - y, y) + column, stride, at, -nx, nx);
            } else {
                add_row(pairs.row(0, y) + column, 1 - stride, at, -nx, -1);
                for (int g = 0; g < B; ++g) {
                    const std::ptrdiff_t i = at + g * kLanes;
                    const auto c = pixels.template at<lanes>(i);
                    pixels.add(s[g], hood.row(0, 0)[0] * weigh(pixels.distance(c, i)), i);
                }
                add_row(pairs.row(0, y) + column, stride, at, 1, nx);
            }
        }
        for (int g = 0; g < B; ++g) pixels.store(y, x + g * kLanes, m, s[g]);
    }

    // The groups x0 .. x1 - 1 of row y from the pair weights, a few at a
    // time so that their sums stay in registers.
    template <class G>
    void paired_row(int y, int x0, int x1, const float* m, _pair_weights& pairs,
                    G gather) const {
        constexpr int kBlock = 4;
        int x = x0;
        for (; x + kBlock * kLanes <= x1; x += kBlock * kLanes)
            paired_groups<kBlock>(y, x, x0, m, pairs, gather);
        for (; x < x1; x += kLanes)
            if (any_lane(m, x)) paired_groups<1>(y, x, x0, m, pairs, gather);
    }

    // Rows y0 .. y1 - 1, the groups of one strip (columns x0 .. x1 - 1).
    template <class G>
    void strip_rows(int y0, int y1, int x0, int x1, _pair_weights& pairs, G gather) const {
        int active = 0, all = 0;
        if (mask)
            for (int y = y0; y < y1; ++y) {
                const float* m = mask_row(mask, y);
                for (int x = x0; x < x1; x += kLanes, ++all) active += any_lane(m, x);
            }
        if (2 * active < all) {
            // Few pixels to change: the pair weights of the rest would cost
            // more than they save.
            for (int y = y0; y < y1; ++y) {
                const float* m = mask_row(mask, y);
                for (int x = x0; x < x1; x += kLanes)
                    if (any_lane(m, x)) group(y, x, m, gather);
            }
            return;
        }
        const int first = x0 - hood.nx(), last = x1 + hood.nx();
        for (int y = std::max(0, y0 - hood.ny()); y < y0; ++y)
            forward(y, y0 - y, first, last, x0, pairs, gather);
        for (int y = y0; y < y1; ++y) {
            forward(y, 0, first, last, x0, pairs, gather);
            paired_row(y, x0, x1, mask_row(mask, y), pairs, gather);
        }
    }

    // The parts a band of rows is cut into across: the strips of pair
    // weights, or the whole row where the groups are filtered directly.
    int parts() const {
        if (strip == 0) return 1;
        const int width = strip * kLanes;
        return (groups_end - hood.n() + width - 1) / width;
    }

    // Rows y0 .. y1 - 1 of one part; part 0 also filters the pixels
    // outside the groups.
    template <class G>
    void tile(int y0, int y1, int part, G gather) const {
        const int n = hood.n();
        if (strip > 0) {
            const int x0 = n + part * strip * kLanes;
            _pair_weights pairs(hood.nx(), hood.ny(), strip * kLanes);
            strip_rows(y0, y1, x0, std::min(groups_end, x0 + strip * kLanes), pairs, gather);
        } else {
            for (int y = y0; y < y1; ++y) {
                const float* m = mask_row(mask, y);
                for (int x = n; x < groups_end; x += kLanes)
                    if (any_lane(m, x)) group(y, x, m, gather);
            }
        }
        if (part == 0)
            for (int y = y0; y < y1; ++y) edges(y);
    }
};

// The rows of a filter, with the eight-lane loops built for AVX2 or for any
// processor; everything inlined, so that no vector passes between functions.
// The position in the table is decided once per call, outside the loops.
template <class G, bool OneStep>
struct _stepped : G {
    static constexpr bool kOneStep = OneStep;
};

template <class P, bool OneStep>
__attribute__((target("avx2"), flatten)) void tile_avx2(const _noise_rows<P>& rows, int y0, int y1,
                                                        int part) {
    rows.tile(y0, y1, part, _stepped<_gather_avx2, OneStep>());
}

template <class P, bool OneStep>
__attribute__((flatten)) void tile_portable(const _noise_rows<P>& rows, int y0, int y1, int part) {
    rows.tile(y0, y1, part, _stepped<_gather_lanes, OneStep>());
}

// Runs the rows in tiles on the library's pool: bands of rows, each cut
// across into its parts; a band's ticks, one per row, are shared out among
// its parts and made as each starts.
// A tile computes its pair weights afresh, the rows above it included, so
// bands are tall (up to 512 rows) while there are enough tiles, sixteen a
// thread, to keep every thread busy to the end.
template <class P>
void run_bands(const _noise_rows<P>& rows, _task_controller& controller, noise_lanes lanes) {
    const int h = rows.h;
    if (h <= 0) return;
    const bool one_step = rows.similarity.one_step();
    const auto tile_loop = lanes == noise_lanes::avx2
                               ? (one_step ? tile_avx2<P, true> : tile_avx2<P, false>)
                               : (one_step ? tile_portable<P, true> : tile_portable<P, false>);
    _task_controller_tickable ticks(controller, h);
    const int threads = std::max(1, tbb::this_task_arena::max_concurrency());
    const int parts = rows.parts();
    const int band = int(std::clamp(std::int64_t(h) * parts / (16 * threads), std::int64_t(16),
                                    std::int64_t(512)));
    const int bands = (h - 1) / band + 1;
    threads::parallel_for_limits(
        tbb::blocked_range<int>(0, bands * parts, 1), [&](const tbb::blocked_range<int>& r) {
            for (int i = r.begin(); i != r.end(); ++i) {
                const int part = i % parts;
                const int y0 = i / parts * band, y1 = std::min(h, y0 + band);
                // Each part ticks its share of the band's rows, so progress
                // and cancellation follow the tiles, not the bands.
                const int t0 = y0 + (y1 - y0) * part / parts, t1 = y0 + (y1 - y0) * (part + 1) / parts;
                for (int y = t0; y < t1; ++y) ticks.tick();
                tile_loop(rows, y0, y1, part);
            }
        });
}

// Filters a w x h image with the arithmetic P over the neighbourhood of the
// radius and the similarity of sigma.
template <class P>
void filter(const P& pixels, int w, int h, float radius, float sigma, const plane* mask,
            _task_controller& controller, noise_lanes lanes) {
    const _similarity similarity(sigma);
    const _neighbourhood hood(radius, w, h);
    run_bands(_noise_rows<P>(pixels, similarity, hood, mask, w, h), controller, lanes);
}

}  // namespace

noise_lanes noise_lanes_here() {
    return utils::cpu_has_avx2() ? noise_lanes::avx2 : noise_lanes::portable;
}

void nr_brightness_implementation(image::_internal_image& image, _task_controller& controller,
                                  float radius, float sigma, const plane* mask) {
    nr_brightness_with(noise_lanes_here(), image, controller, radius, sigma, mask);
}

void nr_brightness_with(noise_lanes lanes, image::_internal_image& image,
                        _task_controller& controller, float radius, float sigma,
                        const plane* mask) {
    plane& b = image.channelb();
    const plane source(b);
    filter(_brightness_pixels{source.data(), b}, image.get_width(), image.get_height(), radius,
           sigma, mask, controller, lanes);
}

void nr_chromatic_implementation(image::_internal_image& image, _task_controller& controller,
                                 float radius, float sigma, const plane* mask) {
    nr_chromatic_with(noise_lanes_here(), image, controller, radius, sigma, mask);
}

void nr_chromatic_with(noise_lanes lanes, image::_internal_image& image,
                       _task_controller& controller, float radius, float sigma,
                       const plane* mask) {
    const int w = image.get_width();
    const int h = image.get_height();
    const plane& b = image.channelb();
    plane& e = image.channele();
    plane& f = image.channelf();
    // The chromaticity as it was before any row changes, and its copies
    // scaled by b in the dark, which the distance compares.
    // All four in one pass over e and f.
    plane e0(w, h, utils::_overwritten{}), f0(w, h, utils::_overwritten{});
    plane es(w, h, utils::_overwritten{}), fs(w, h, utils::_overwritten{});
    threads::parallel_for_limits(tbb::blocked_range<int>(0, h, 1),
                                 [&](const tbb::blocked_range<int>& rows) {
        for (int y = rows.begin(); y != rows.end(); ++y) {
            const float* pb = b.row_begin(y);
            const float* pe = e.row_begin(y);
            const float* pf = f.row_begin(y);
            float* oe = e0.row_begin(y);
            float* of = f0.row_begin(y);
            float* qe = es.row_begin(y);
            float* qf = fs.row_begin(y);
            for (int x = 0; x < w; ++x) {
                const bool dark = pb[x] < 1.f;
                oe[x] = pe[x];
                of[x] = pf[x];
                qe[x] = dark ? pe[x] * pb[x] : pe[x];
                qf[x] = dark ? pf[x] * pb[x] : pf[x];
            }
        }
    });
    filter(_chromatic_pixels{b.data(), es.data(), fs.data(), e0.data(), f0.data(), e, f}, w, h,
           radius, sigma, mask, controller, lanes);
}

void nr_dark_implementation(image::_internal_image& image, _task_controller& controller,
                            float threshold) {
    const int w = image.get_width();
    const int h = image.get_height();
    plane darkness(w, h);
    const color::_b2B to_B(image.get_B0());
    // Rows in parallel, each a stretch at a time through the converter's
    // array form; no progress is reported here.
    threads::parallel_for_limits(tbb::blocked_range<int>(0, h, 1),
                                 [&](const tbb::blocked_range<int>& rows) {
        constexpr int kStretch = 256;
        float B[kStretch];
        for (int y = rows.begin(); y != rows.end(); ++y) {
            const float* b = image.channelb().row_begin(y);
            float* m = darkness.row_begin(y);
            for (int first = 0; first < w; first += kStretch) {
                const int count = std::min(kStretch, w - first);
                to_B(b + first, B, count);
                for (int i = 0; i < count; ++i)
                    if (B[i] < threshold) m[first + i] = 1.f - B[i] / threshold;
            }
        }
    });
    toning_implementation(image, controller, 0.f, 0.f, &darkness);
}

}  // namespace vov::transformation
