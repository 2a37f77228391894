// The lane vectors of this unit never cross a library boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <bit>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include <immintrin.h>

#include "vivirovar/color.h"
#include "vivirovar/transform/impl/geometry.h"
#include "vivirovar/utils/cpu_features.h"
#include "zuzivu/threads.h"

namespace vov::transformation {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/transform/impl/rotate";

using plane = image::_raster_channel<float>;

// Quarter turns move square tiles so that reads and writes both stay within
// a few cache lines; bands of source rows run in parallel.
constexpr int kTile = 32;

enum class _turn { cw, ccw };

// Source sample (row y, column x) of a W x H plane goes to
//   clockwise:          row x,         column H - 1 - y
//   counter-clockwise:  row W - 1 - x, column y
void rotate_channel(const plane& src, plane& dst, _turn turn, _task_controller& ctl) {
    const int W = src.width(), H = src.height();
    const int bands = (H + kTile - 1) / kTile;
    _task_controller_tickable ticks(ctl, H);
    const float* s = src.data();
    float* d = dst.data();
    const std::ptrdiff_t dst_stride = H;  // the turned plane is H wide
    threads::parallel_for_limits(tbb::blocked_range<int>(0, bands, 1), [&](const tbb::blocked_range<int>& r) {
        for (int band = r.begin(); band != r.end(); ++band) {
            const int y0 = band * kTile, y1 = std::min(H, y0 + kTile);
            for (int y = y0; y < y1; ++y) ticks.tick();
            for (int x0 = 0; x0 < W; x0 += kTile) {
                const int x1 = std::min(W, x0 + kTile);
                for (int y = y0; y < y1; ++y) {
                    const float* row = s + std::ptrdiff_t(y) * W;
                    if (turn == _turn::cw) {
                        float* out = d + (H - 1 - y);
                        for (int x = x0; x < x1; ++x) out[std::ptrdiff_t(x) * dst_stride] = row[x];
                    } else {
                        float* out = d + y;
                        for (int x = x0; x < x1; ++x)
                            out[std::ptrdiff_t(W - 1 - x) * dst_stride] = row[x];
                    }
                }
            }
        }
    });
}

void quarter_turn(image::_internal_image& image, _task_controller& ctl, _turn turn) {
    const int W = image.get_width(), H = image.get_height();
    plane b(H, W, plane::_uninitialized{});
    plane e(H, W, plane::_uninitialized{});
    plane f(H, W, plane::_uninitialized{});
    {
        _task_controller_scaled first(ctl, 0.f, 0.33f);
        rotate_channel(image.channelb(), b, turn, first);
    }
    {
        _task_controller_scaled second(ctl, 0.33f, 0.66f);
        rotate_channel(image.channele(), e, turn, second);
    }
    {
        _task_controller_scaled third(ctl, 0.66f, 0.99f);
        rotate_channel(image.channelf(), f, turn, third);
    }
    image.resize_raster(H, W, std::move(b), std::move(e), std::move(f));
    ctl.report_progress(1.f);
}

// The canvas of a rotation and where it sits over the source.
struct _rotation {
    float cos_a = 1.f, sin_a = 0.f;
    float box_width = 0.f, box_height = 0.f;
    int width = 0, height = 0;
    int new_width = 0, new_height = 0;
    float x_off = 0.f, y_off = 0.f;
};

_rotation describe_rotation(int W, int H, float angle) {
    _rotation r;
    r.width = W;
    r.height = H;
    r.cos_a = std::cos(angle);
    r.sin_a = std::sin(angle);
    const float c = r.cos_a, s = r.sin_a;
    const float fw = float(W), fh = float(H);
    // Slightly below 1, so that a box whole in exact arithmetic does not
    // round up by one pixel.
    const float k = std::bit_cast<float>(std::uint32_t(0x3F7FFFFE));
    r.box_width = std::max(std::fabs(fw * c + fh * s), std::fabs(fw * c - fh * s)) * k;
    r.box_height = std::max(std::fabs(fw * s + fh * c), std::fabs(fw * s - fh * c)) * k;
    const float cw = std::ceil(r.box_width), ch = std::ceil(r.box_height);
    // A canvas that is not a number or not representable is no canvas.
    r.new_width = (cw >= 1.f && cw < 2147483520.f) ? int(cw) : 0;
    r.new_height = (ch >= 1.f && ch < 2147483520.f) ? int(ch) : 0;
    r.x_off = (fw - r.box_width * c + r.box_height * s) * 0.5f;
    r.y_off = (fh - r.box_width * s - r.box_height * c) * 0.5f;
    return r;
}

// A weight at or above this (a quarter of the largest float) means the
// position sits on that pixel's centre.
const float kCentreWeight = std::bit_cast<float>(std::uint32_t(0x7E7FFFFF));

// Row functor of the first stage: one source row from vav into DEF. Every
// copy made for a pool task gets a converter of its own.
class _vav2DEF {
public:
    _vav2DEF(const image::_internal_image& image, plane& D, plane& E, plane& F)
        : m_image(&image), m_D(&D), m_E(&E), m_F(&F), m_B0(image.get_B0()) {}
    _vav2DEF(const _vav2DEF& o) : m_image(o.m_image), m_D(o.m_D), m_E(o.m_E), m_F(o.m_F), m_B0(o.m_B0) {}

    void operator()(int y) {
        if (!m_conv) m_conv = std::make_unique<color::_colorconverter>(color::G_CCS_vav, color::G_CCS_DEF);
        m_conv->separated_to_separated(m_image->channelb().row_begin(y), m_image->channele().row_begin(y),
                                       m_image->channelf().row_begin(y), m_D->row_begin(y),
                                       m_E->row_begin(y), m_F->row_begin(y), m_image->get_width(), m_B0);
    }

private:
    const image::_internal_image* m_image;
    plane *m_D, *m_E, *m_F;
    float m_B0;
    std::unique_ptr<color::_colorconverter> m_conv;
};

// The DEF planes a canvas is resampled from.
struct _DEF_planes {
    const float *D, *E, *F;
    int width, height;
};

// Canvas pixel at source position (X, Y): the inverse squared distance mean
// of the (up to) four source pixels around it, or the value of a pixel whose
// centre it sits on. Outside the box where a neighbour lies in the source
// (or at a position that is not a number) the pixel is background.
void resample_at(const _DEF_planes& p, float X, float Y, float& rD, float& rE, float& rF) {
    const int W = p.width, H = p.height;
    rD = rE = rF = 0.f;
    if (!(X >= -1.f && X < float(W) && Y >= -1.f && Y < float(H))) return;
    const int x0 = int(std::floor(X)), y0 = int(std::floor(Y));
    const int nx[4] = {x0, x0 + 1, x0 + 1, x0};
    const int ny[4] = {y0, y0, y0 + 1, y0 + 1};
    float w[4];
    std::ptrdiff_t at[4];
    int n = 0;
    float sum = 0.f;
    for (int q = 0; q < 4; ++q) {
        if (nx[q] < 0 || nx[q] >= W || ny[q] < 0 || ny[q] >= H) continue;
        const float dx = X - float(nx[q]), dy = Y - float(ny[q]);
        const float wq = 1.f / (dx * dx + dy * dy);
        at[n] = std::ptrdiff_t(ny[q]) * W + nx[q];
        if (!(wq < kCentreWeight)) {
            // That neighbour's value, unchanged.
            rD = p.D[at[n]];
            rE = p.E[at[n]];
            rF = p.F[at[n]];
            return;
        }
        w[n++] = wq;
        sum += wq;
    }
    for (int q = 0; q < n; ++q) {
        const float t = w[q] / sum;
        rD += t * p.D[at[q]];
        rE += t * p.E[at[q]];
        rF += t * p.F[at[q]];
    }
}

// Canvas position (k, i) in the source.
struct _position {
    float X, Y;
};
inline _position source_position(const _rotation& d, float xk, float yi) {
    return {xk * d.cos_a - yi * d.sin_a + d.x_off - 0.5f,
            xk * d.sin_a + yi * d.cos_a + d.y_off - 0.5f};
}

// Eight canvas pixels of a row at a time. Pixels whose four neighbours all
// lie in the source and none of which sits under them take the vector path,
// with the arithmetic of resample_at in the same order; the others are
// finished by resample_at.
constexpr int kLanes = 8;
typedef float lanes __attribute__((vector_size(4 * kLanes)));
typedef int lane_int __attribute__((vector_size(4 * kLanes)));

lanes load(const float* p) {
    lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store(float* p, const lanes& v) { std::memcpy(p, &v, sizeof v); }
bool all_of(const lane_int& m) {
    int all = -1;
    for (int l = 0; l < kLanes; ++l) all &= m[l];
    return all != 0;
}

// base[index] of each lane, one by one.
struct _gather_lanes {
    void operator()(const float* base, const lane_int& index, lanes& out) const {
        for (int l = 0; l < kLanes; ++l) out[l] = base[index[l]];
    }
};

// The same in one instruction, on processors that have it.
struct _gather_avx2 {
    // Vectors pass by reference: code built without AVX never hands one
    // over by value.
    __attribute__((target("avx2"))) void operator()(const float* base, const lane_int& index,
                                                    lanes& out) const {
        __m256i i;
        std::memcpy(&i, &index, sizeof i);
        const __m256 gathered = _mm256_i32gather_ps(base, i, 4);
        std::memcpy(&out, &gathered, sizeof out);
    }
};

// Whether the vector path may run: a source of at least 2 x 2 pixels,
// indexed with ints, and sizes that floats hold exactly.
bool lanes_fit(const _rotation& d) {
    const int W = d.width, H = d.height;
    return W >= 2 && H >= 2 && W < (1 << 24) && H < (1 << 24) && d.new_width < (1 << 24) &&
           std::int64_t(W) * H + W + 1 < INT32_MAX;
}

template <class Gather>
inline void resample_row(const _DEF_planes& p, const _rotation& d, int i, float* oD, float* oE,
                         float* oF, const Gather& gather) {
    const int W = p.width, H = p.height;
    const float yi = float(i) + 0.5f;
    const float last_x = float(W - 1), last_y = float(H - 1);
    lanes step;
    lane_int step_int;
    for (int l = 0; l < kLanes; ++l) {
        step[l] = float(l);
        step_int[l] = l;
    }
    int k = 0;
    for (; k + kLanes <= d.new_width; k += kLanes) {
        const lanes xk = (float(k) + step) + 0.5f;
        const lanes X = xk * d.cos_a - yi * d.sin_a + d.x_off - 0.5f;
        const lanes Y = xk * d.sin_a + yi * d.cos_a + d.y_off - 0.5f;
        // Inside, all four neighbours exist: 0 <= floor(X) < W - 1, the
        // same for Y. Other lanes compute at (0, 0) and are redone.
        const lane_int inside = (X >= 0.f) & (X < last_x) & (Y >= 0.f) & (Y < last_y);
        const lanes Xs = inside ? X : lanes{}, Ys = inside ? Y : lanes{};
        const lane_int x0 = __builtin_convertvector(Xs, lane_int);
        const lane_int y0 = __builtin_convertvector(Ys, lane_int);
        // Truncation is the floor here (both are at least 0).
        const lanes fx0 = __builtin_convertvector(x0, lanes);
        const lanes fy0 = __builtin_convertvector(y0, lanes);
        const lanes fx1 = fx0 + 1.f, fy1 = fy0 + 1.f;
        const lanes dx0 = Xs - fx0, dx1 = Xs - fx1, dy0 = Ys - fy0, dy1 = Ys - fy1;
        const lanes w0 = 1.f / (dx0 * dx0 + dy0 * dy0);
        const lanes w1 = 1.f / (dx1 * dx1 + dy0 * dy0);
        const lanes w2 = 1.f / (dx1 * dx1 + dy1 * dy1);
        const lanes w3 = 1.f / (dx0 * dx0 + dy1 * dy1);
        const lane_int centre = (w0 >= kCentreWeight) | (w1 >= kCentreWeight) |
                                (w2 >= kCentreWeight) | (w3 >= kCentreWeight);
        const lanes sum = ((w0 + w1) + w2) + w3;
        const lanes t0 = w0 / sum, t1 = w1 / sum, t2 = w2 / sum, t3 = w3 / sum;
        const lane_int at = y0 * W + x0;
        // At small angles the neighbours of eight pixels are eight
        // consecutive columns of two rows, or of two pairs of rows when the
        // row changes among them: plain loads instead of gathers.
        const lane_int upper = y0 == y0[0];
        const bool consecutive =
            all_of(((x0 - x0[0]) == step_int) & (upper | (y0 == y0[kLanes - 1])));
        lanes v0, v1, v2, v3;
        const auto mean = [&](const float* plane) {
            if (consecutive) {
                const float* a = plane + (std::ptrdiff_t(y0[0]) * W + x0[0]);
                const float* b = plane + (std::ptrdiff_t(y0[kLanes - 1]) * W + x0[0]);
                v0 = upper ? load(a) : load(b);
                v1 = upper ? load(a + 1) : load(b + 1);
                v2 = upper ? load(a + W + 1) : load(b + W + 1);
                v3 = upper ? load(a + W) : load(b + W);
            } else {
                gather(plane, at, v0);
                gather(plane + 1, at, v1);
                gather(plane + W + 1, at, v2);
                gather(plane + W, at, v3);
            }
            return (((0.f + t0 * v0) + t1 * v1) + t2 * v2) + t3 * v3;
        };
        store(oD + k, mean(p.D));
        store(oE + k, mean(p.E));
        store(oF + k, mean(p.F));
        const lane_int redo = ~inside | centre;
        for (int l = 0; l < kLanes; ++l)
            if (redo[l]) resample_at(p, X[l], Y[l], oD[k + l], oE[k + l], oF[k + l]);
    }
    for (; k < d.new_width; ++k) {
        const _position at = source_position(d, float(k) + 0.5f, yi);
        resample_at(p, at.X, at.Y, oD[k], oE[k], oF[k]);
    }
}

void resample_row_generic(const _DEF_planes& p, const _rotation& d, int i, float* oD, float* oE,
                          float* oF) {
    resample_row(p, d, i, oD, oE, oF, _gather_lanes());
}

__attribute__((target("avx2"), flatten)) void resample_row_avx2(const _DEF_planes& p,
                                                                const _rotation& d, int i,
                                                                float* oD, float* oE, float* oF) {
    resample_row(p, d, i, oD, oE, oF, _gather_avx2());
}

// Row functor of the second stage: canvas row i resampled from the DEF
// planes, then converted to vav in place.
class _rotator {
public:
    _rotator(const plane& D, const plane& E, const plane& F, plane& b, plane& e, plane& f,
             const _rotation& desc, float B0)
        : m_planes{D.data(), E.data(), F.data(), D.width(), D.height()}, m_b(&b), m_e(&e), m_f(&f),
          m_desc(&desc), m_B0(B0), m_lanes(lanes_fit(desc)),
          m_avx2(utils::cpu_has_avx2()) {}
    _rotator(const _rotator& o)
        : m_planes(o.m_planes), m_b(o.m_b), m_e(o.m_e), m_f(o.m_f), m_desc(o.m_desc), m_B0(o.m_B0),
          m_lanes(o.m_lanes), m_avx2(o.m_avx2) {}

    void operator()(int i) {
        if (!m_conv) m_conv = std::make_unique<color::_colorconverter>(color::G_CCS_DEF, color::G_CCS_vav);
        const _rotation& d = *m_desc;
        float* oD = m_b->row_begin(i);
        float* oE = m_e->row_begin(i);
        float* oF = m_f->row_begin(i);
        if (!m_lanes) {
            for (int k = 0; k < d.new_width; ++k) {
                const _position at = source_position(d, float(k) + 0.5f, float(i) + 0.5f);
                resample_at(m_planes, at.X, at.Y, oD[k], oE[k], oF[k]);
            }
        } else if (m_avx2) {
            resample_row_avx2(m_planes, d, i, oD, oE, oF);
        } else {
            resample_row_generic(m_planes, d, i, oD, oE, oF);
        }
        m_conv->separated_to_separated(oD, oE, oF, oD, oE, oF, d.new_width, m_B0);
    }

private:
    _DEF_planes m_planes;
    plane *m_b, *m_e, *m_f;
    const _rotation* m_desc;
    float m_B0;
    bool m_lanes, m_avx2;
    std::unique_ptr<color::_colorconverter> m_conv;
};

}  // namespace

void rotate_cw_implementation(image::_internal_image& image, _task_controller& ctl) {
    quarter_turn(image, ctl, _turn::cw);
}

void rotate_ccw_implementation(image::_internal_image& image, _task_controller& ctl) {
    quarter_turn(image, ctl, _turn::ccw);
}

void rotate_arbitrary_implementation(image::_internal_image& image, _task_controller& ctl,
                                     float angle) {
    const int W = image.get_width(), H = image.get_height();
    if (W <= 0 || H <= 0) return;
    const _rotation imdesc = describe_rotation(W, H, angle);
    VOV_ASSERT(0 < imdesc.new_width);
    VOV_ASSERT(0 < imdesc.new_height);
    const float B0 = image.get_B0();

    // Stage 1: the whole source in linear DEF, one plane per component.
    plane D(W, H, plane::_uninitialized{});
    plane E(W, H, plane::_uninitialized{});
    plane F(W, H, plane::_uninitialized{});
    {
        _task_controller_scaled stage(ctl, 0.f, 0.5f);
        threads::parallel_for_rows(stage, H, _vav2DEF(image, D, E, F));
    }

    // Stage 2: every canvas pixel from its source neighbours, then back to
    // vav. The image changes only when all rows are done.
    const int NW = imdesc.new_width, NH = imdesc.new_height;
    plane b(NW, NH, plane::_uninitialized{});
    plane e(NW, NH, plane::_uninitialized{});
    plane f(NW, NH, plane::_uninitialized{});
    {
        _task_controller_scaled stage(ctl, 0.5f, 1.f);
        threads::parallel_for_rows(stage, NH, _rotator(D, E, F, b, e, f, imdesc, B0));
    }
    image.resize_raster(NW, NH, std::move(b), std::move(e), std::move(f));
}

}  // namespace vov::transformation
