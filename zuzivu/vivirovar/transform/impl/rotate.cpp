#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "vivirovar/color.h"
#include "vivirovar/transform/impl/geometry.h"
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

// Row functor of the second stage: canvas row i resampled from the DEF
// planes by inverse squared distance over the (up to) four source pixels
// around its position, then converted to vav in place.
class _rotator {
public:
    _rotator(const plane& D, const plane& E, const plane& F, plane& b, plane& e, plane& f,
             const _rotation& desc, float B0)
        : m_D(&D), m_E(&E), m_F(&F), m_b(&b), m_e(&e), m_f(&f), m_desc(&desc), m_B0(B0) {}
    _rotator(const _rotator& o)
        : m_D(o.m_D), m_E(o.m_E), m_F(o.m_F), m_b(o.m_b), m_e(o.m_e), m_f(o.m_f),
          m_desc(o.m_desc), m_B0(o.m_B0) {}

    void operator()(int i) {
        if (!m_conv) m_conv = std::make_unique<color::_colorconverter>(color::G_CCS_DEF, color::G_CCS_vav);
        const _rotation& d = *m_desc;
        const int W = d.width, H = d.height;
        const float* sD = m_D->data();
        const float* sE = m_E->data();
        const float* sF = m_F->data();
        float* oD = m_b->row_begin(i);
        float* oE = m_e->row_begin(i);
        float* oF = m_f->row_begin(i);
        const float c = d.cos_a, s = d.sin_a;
        const float yi = float(i) + 0.5f;
        for (int k = 0; k < d.new_width; ++k) {
            const float xk = float(k) + 0.5f;
            const float X = xk * c - yi * s + d.x_off - 0.5f;
            const float Y = xk * s + yi * c + d.y_off - 0.5f;
            float rD = 0.f, rE = 0.f, rF = 0.f;
            // Outside this box no neighbour lies in the source (nor does a
            // position that is not a number): the pixel is background.
            if (X >= -1.f && X < float(W) && Y >= -1.f && Y < float(H)) {
                const int x0 = int(std::floor(X)), y0 = int(std::floor(Y));
                const int nx[4] = {x0, x0 + 1, x0 + 1, x0};
                const int ny[4] = {y0, y0, y0 + 1, y0 + 1};
                float w[4];
                std::ptrdiff_t at[4];
                int n = 0;
                bool centre = false;
                float sum = 0.f;
                for (int q = 0; q < 4; ++q) {
                    if (nx[q] < 0 || nx[q] >= W || ny[q] < 0 || ny[q] >= H) continue;
                    const float dx = X - float(nx[q]), dy = Y - float(ny[q]);
                    const float wq = 1.f / (dx * dx + dy * dy);
                    at[n] = std::ptrdiff_t(ny[q]) * W + nx[q];
                    if (!(wq < kCentreWeight)) {
                        centre = true;  // that neighbour's value, unchanged
                        break;
                    }
                    w[n++] = wq;
                    sum += wq;
                }
                if (centre) {
                    rD = sD[at[n]];
                    rE = sE[at[n]];
                    rF = sF[at[n]];
                } else {
                    for (int q = 0; q < n; ++q) {
                        const float t = w[q] / sum;
                        rD += t * sD[at[q]];
                        rE += t * sE[at[q]];
                        rF += t * sF[at[q]];
                    }
                }
            }
            oD[k] = rD;
            oE[k] = rE;
            oF[k] = rF;
        }
        m_conv->separated_to_separated(oD, oE, oF, oD, oE, oF, d.new_width, m_B0);
    }

private:
    const plane *m_D, *m_E, *m_F;
    plane *m_b, *m_e, *m_f;
    const _rotation* m_desc;
    float m_B0;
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
