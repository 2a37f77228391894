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
#include <vector>

#include <immintrin.h>

#include "vivirovar/color.h"
#include "vivirovar/transform/impl/contrast.h"
#include "zuzivu/threads.h"

namespace vov::transformation {

namespace {

using plane = image::_raster_channel<float>;

constexpr int kSimilaritySize = 1024;

// Adjacent pixels filtered together, each lane with exactly the arithmetic
// of the one-pixel form.
constexpr int kLanes = 8;
typedef float lanes __attribute__((vector_size(4 * kLanes)));
typedef int lane_mask __attribute__((vector_size(4 * kLanes)));
typedef int lane_index __attribute__((vector_size(4 * kLanes)));

lanes load(const float* p) {
    lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Table entries of each lane, one by one.
struct _gather_lanes {
    void operator()(const float* table, const lane_index& index, lanes& out) const {
        for (int l = 0; l < kLanes; ++l) out[l] = table[index[l]];
    }
};

// The same in one instruction, on processors that have it.
struct _gather_avx2 {
    // Vectors pass by reference: code built without AVX never hands one
    // over by value.
    __attribute__((target("avx2"))) void operator()(const float* table, const lane_index& index,
                                                    lanes& out) const {
        __m256i i;
        std::memcpy(&i, &index, sizeof i);
        const __m256 gathered = _mm256_i32gather_ps(table, i, 4);
        std::memcpy(&out, &gathered, sizeof out);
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
    }

    float operator()(float q) const {
        // Decided in float: a NaN or an index of 1024 and more weighs 0, and
        // only an index known to be in the table becomes an integer.
        const float t = (q * 1024.f) * m_L;
        return t < float(kSimilaritySize) ? m_table[int(t)] : 0.f;
    }

    // The same for each lane; G gathers the table entries of the lanes.
    template <class G>
    lanes operator()(lanes q, G gather) const {
        const lanes t = (q * 1024.f) * m_L;
        const lane_mask inside = t < float(kSimilaritySize);
        const lane_index index = __builtin_convertvector(lanes(lane_mask(t) & inside), lane_index);
        lanes gathered;
        gather(m_table, index, gathered);
        return lanes(lane_mask(gathered) & inside);
    }

private:
    float m_L;
    float m_table[kSimilaritySize];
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
    // The weights of the row at offset dy, indexed by the neighbour's
    // column minus the pixel's column x.
    const float* row(int dy, int x) const {
        return m_weights.data() + std::ptrdiff_t(std::abs(dy)) * row_length() + m_nx - x;
    }
    // The rows or columns of the neighbourhood of c within 0 .. size - 1.
    int first(int c) const { return std::max(0, c - m_n); }
    int last(int c, int size) const { return c < size - m_n ? c + m_n : size - 1; }
    // Whether columns x .. x + kLanes - 1 all see their whole row of
    // neighbours in a row of the given width.
    bool whole_rows(int x, int width) const {
        return x >= m_n && std::int64_t(x) + kLanes - 1 + m_n <= std::int64_t(width) - 1;
    }

private:
    std::ptrdiff_t row_length() const { return 2 * std::ptrdiff_t(m_nx) + 1; }

    int m_n = 0;
    int m_nx = 0;
    int m_ny = 0;
    std::vector<float> m_weights;
};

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

}  // namespace

// One row of the brightness filter; G gathers the similarity weights of a
// group of pixels.
struct _brightness_rows {
    plane& b;
    const float* src;
    const _similarity& similarity;
    const _neighbourhood& hood;
    const plane* mask;
    int w;
    int h;

    template <class G>
    void row(int y, G gather) const {
        float* out = b.row_begin(y);
        const float* m = mask_row(mask, y);
        const int y0 = hood.first(y), y1 = hood.last(y, h);
        const float* centre = src + std::ptrdiff_t(y) * w;
        const auto store = [&](int x, float W, float S) {
            const float u = centre[x];
            out[x] = m ? (S * m[x]) / W + (1.f - m[x]) * u : S / W;
        };
        for (int x = 0; x < w;) {
            if (hood.whole_rows(x, w) && !any_lane(m, x)) {
                x += kLanes;
                continue;
            }
            if (hood.whole_rows(x, w)) {
                const lanes u = load(centre + x);
                lanes W = {}, S = {};
                for (int yy = y0; yy <= y1; ++yy) {
                    const float* v = src + std::ptrdiff_t(yy) * w + x;
                    const float* ws = hood.row(yy - y, 0);
                    for (int dx = -hood.n(); dx <= hood.n(); ++dx) {
                        const lanes vv = load(v + dx);
                        const lanes d = vv - u;
                        const lanes weight = ws[dx] * similarity(d * (0.09f * d), gather);
                        W += weight;
                        S += vv * weight;
                    }
                }
                for (int l = 0; l < kLanes; ++l)
                    if (!m || m[x + l] > 0.f) store(x + l, W[l], S[l]);
                x += kLanes;
                continue;
            }
            if (!m || m[x] > 0.f) {
                const float u = centre[x];
                const int x0 = hood.first(x), x1 = hood.last(x, w);
                float W = 0.f, S = 0.f;
                for (int yy = y0; yy <= y1; ++yy) {
                    const float* v = src + std::ptrdiff_t(yy) * w;
                    const float* ws = hood.row(yy - y, x);
                    for (int xx = x0; xx <= x1; ++xx) {
                        const float d = v[xx] - u;
                        const float weight = ws[xx] * similarity(d * (0.09f * d));
                        W += weight;
                        S += v[xx] * weight;
                    }
                }
                store(x, W, S);
            }
            ++x;
        }
    }
};

__attribute__((target("avx2"), flatten)) void brightness_row_avx2(const _brightness_rows& rows,
                                                                  int y) {
    rows.row(y, _gather_avx2());
}

void nr_brightness_implementation(image::_internal_image& image, _task_controller& controller,
                                  float radius, float sigma, const plane* mask) {
    const int w = image.get_width();
    const int h = image.get_height();
    const _similarity similarity(sigma);
    const _neighbourhood hood(radius, w, h);
    plane& b = image.channelb();
    const plane source(b);
    const _brightness_rows rows{b, source.data(), similarity, hood, mask, w, h};
    const bool avx2 = __builtin_cpu_supports("avx2");
    threads::parallel_for_rows(controller, h, [&](int y) {
        if (avx2)
            brightness_row_avx2(rows, y);
        else
            rows.row(y, _gather_lanes());
    });
}

// One row of the chromatic filter, as _brightness_rows.
struct _chromatic_rows {
    plane& e;
    plane& f;
    const float *pb, *pe, *pf, *ue, *uf;
    const _similarity& similarity;
    const _neighbourhood& hood;
    const plane* mask;
    int w;
    int h;

    template <class G>
    void row(int y, G gather) const {
        float* oe = e.row_begin(y);
        float* of = f.row_begin(y);
        const float* m = mask_row(mask, y);
        const int y0 = hood.first(y), y1 = hood.last(y, h);
        const std::ptrdiff_t row = std::ptrdiff_t(y) * w;
        const auto store = [&](int x, float W, float Se, float Sf) {
            const float R = 1.f / W;
            if (m) {
                oe[x] = (Se * m[x]) * R + ue[row + x] * (1.f - m[x]);
                of[x] = (m[x] * Sf) * R + (1.f - m[x]) * uf[row + x];
            } else {
                oe[x] = Se * R;
                of[x] = Sf * R;
            }
        };
        for (int x = 0; x < w;) {
            if (hood.whole_rows(x, w) && !any_lane(m, x)) {
                x += kLanes;
                continue;
            }
            if (hood.whole_rows(x, w)) {
                const lanes bc = load(pb + row + x), ec = load(pe + row + x),
                            fc = load(pf + row + x);
                lanes W = {}, Se = {}, Sf = {};
                for (int yy = y0; yy <= y1; ++yy) {
                    const std::ptrdiff_t at = std::ptrdiff_t(yy) * w + x;
                    const float* ws = hood.row(yy - y, 0);
                    for (int dx = -hood.n(); dx <= hood.n(); ++dx) {
                        const lanes q = Dvrx_square(bc, ec, fc, load(pb + at + dx),
                                                    load(pe + at + dx), load(pf + at + dx));
                        const lanes weight = ws[dx] * similarity(q, gather);
                        W += weight;
                        Se += load(ue + at + dx) * weight;
                        Sf += load(uf + at + dx) * weight;
                    }
                }
                for (int l = 0; l < kLanes; ++l)
                    if (!m || m[x + l] > 0.f) store(x + l, W[l], Se[l], Sf[l]);
                x += kLanes;
                continue;
            }
            if (!m || m[x] > 0.f) {
                const float bc = pb[row + x], ec = pe[row + x], fc = pf[row + x];
                const int x0 = hood.first(x), x1 = hood.last(x, w);
                float W = 0.f, Se = 0.f, Sf = 0.f;
                for (int yy = y0; yy <= y1; ++yy) {
                    const std::ptrdiff_t at = std::ptrdiff_t(yy) * w;
                    const float* ws = hood.row(yy - y, x);
                    for (int xx = x0; xx <= x1; ++xx) {
                        const float q = Dvrx_square(bc, ec, fc, pb[at + xx], pe[at + xx],
                                                    pf[at + xx]);
                        const float weight = ws[xx] * similarity(q);
                        W += weight;
                        Se += ue[at + xx] * weight;
                        Sf += uf[at + xx] * weight;
                    }
                }
                store(x, W, Se, Sf);
            }
            ++x;
        }
    }
};

__attribute__((target("avx2"), flatten)) void chromatic_row_avx2(const _chromatic_rows& rows,
                                                                 int y) {
    rows.row(y, _gather_avx2());
}

void nr_chromatic_implementation(image::_internal_image& image, _task_controller& controller,
                                 float radius, float sigma, const plane* mask) {
    const int w = image.get_width();
    const int h = image.get_height();
    const _similarity similarity(sigma);
    const _neighbourhood hood(radius, w, h);
    const plane& b = image.channelb();
    plane& e = image.channele();
    plane& f = image.channelf();
    // The chromaticity as it was before any row changes, and its copies
    // scaled by b in the dark, which the distance compares.
    const plane e0(e), f0(f);
    plane es(e), fs(f);
    threads::parallel_for_limits(tbb::blocked_range<int>(0, h, 1),
                                 [&](const tbb::blocked_range<int>& rows) {
        for (int y = rows.begin(); y != rows.end(); ++y) {
            const float* pb = b.row_begin(y);
            float* pe = es.row_begin(y);
            float* pf = fs.row_begin(y);
            for (int x = 0; x < w; ++x)
                if (pb[x] < 1.f) {
                    pe[x] *= pb[x];
                    pf[x] *= pb[x];
                }
        }
    });
    const _chromatic_rows rows{e,         f,          b.data(), es.data(), fs.data(),
                               e0.data(), f0.data(), similarity, hood,     mask,
                               w,         h};
    const bool avx2 = __builtin_cpu_supports("avx2");
    threads::parallel_for_rows(controller, h, [&](int y) {
        if (avx2)
            chromatic_row_avx2(rows, y);
        else
            rows.row(y, _gather_lanes());
    });
}

void nr_dark_implementation(image::_internal_image& image, _task_controller& controller,
                            float threshold) {
    const int w = image.get_width();
    const int h = image.get_height();
    plane darkness(w, h);
    const color::_b2B to_B(image.get_B0());
    const float* b = image.channelb().data();
    float* m = darkness.data();
    // Brightness a stretch at a time through the converter's array form.
    constexpr std::ptrdiff_t kStretch = 256;
    float B[kStretch];
    for (std::ptrdiff_t first = 0, n = std::ptrdiff_t(w) * h; first < n; first += kStretch) {
        const std::ptrdiff_t count = std::min(kStretch, n - first);
        to_B(b + first, B, int(count));
        for (std::ptrdiff_t i = 0; i < count; ++i)
            if (B[i] < threshold) m[first + i] = 1.f - B[i] / threshold;
    }
    toning_implementation(image, controller, 0.f, 0.f, &darkness);
}

}  // namespace vov::transformation
