/*
 * Moves raster planes by a plane motion and samples planes at fractional positions.
 * motion_implementation keeps a copy of the plane and runs _plane_motion over the rows in
 * parallel. For each output pixel, the motion's prototype gives a source position, and the copy is
 * sampled there by inverse-distance weights over the neighbours that lie inside the plane.
 * interpolate_channel and the bitmap variants blend four neighbours with Gaussian weights and
 * return -FLT_MAX off the interior. interpolate_image_part builds a rotated, shifted square patch
 * from them, and log_channel writes a plane to an image file.
 */
#include "vivirovar/hdrimerge/nonraw/motion-transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/output_driver.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/nonraw/motion-transform";

// Inverse-distance weights from this size on stand for an exact hit
// (2^126, which includes the infinite weight of a zero distance).
constexpr float kExactWeight = 8.5070587e37f;

using image::_raster_channel;

// The row loop's body: one output row at a time into its own buffer, then
// copied into the destination.
class _plane_motion {
public:
    // The destination must match the source in size, and m_row holds exactly one output row.
    _plane_motion(const _raster_channel<float>& src, _raster_channel<float>& dest,
                  const _plane_motion_base& motion)
        : m_row(src.width()), m_src(src), m_dest(dest), m_motion(motion) {
        VOV_ASSERT(m_dest.width() == m_src.width());
        VOV_ASSERT(m_dest.height() == m_src.height());
    }
    // Each copy gets a fresh row buffer rather than the original's, so copies working on different
    // rows write into separate scratch rows.
    _plane_motion(const _plane_motion& other)
        : m_row(other.m_src.width()), m_src(other.m_src), m_dest(other.m_dest),
          m_motion(other.m_motion) {}

    void operator()(int y) {
        const int width = m_src.width();
        const int height = m_src.height();
        float* row = m_row.data();
        std::fill_n(row, width, 0.f);
        for (int x = 0; x < width; ++x) {
            float xs = 0.f, ys = 0.f;
            // The motion maps output pixel (x, y) to its position in the source copy, which may be
            // fractional or outside it.
            m_motion.prototype(x, y, xs, ys);
            row[x] = sample(xs, ys, width, height);
        }
        std::copy_n(row, width, m_dest.row_begin(y));
    }

private:
    float sample(float xs, float ys, int width, int height) const {
        const float fx = std::floor(xs);
        const float fy = std::floor(ys);
        // Far outside (or NaN): no neighbour can be inside.
        if (!(fx >= -1.f && fx < float(width) && fy >= -1.f && fy < float(height))) return 0.f;
        const int ix = int(fx);
        const int iy = int(fy);
        const int nx[4] = {ix, ix + 1, ix + 1, ix};
        const int ny[4] = {iy, iy, iy + 1, iy + 1};
        float w[4];
        float v[4];
        int inside = 0;
        float sum = 0.f;
        for (int k = 0; k < 4; ++k) {
            // Neighbours outside the plane are skipped and the weights are normalised over the
            // rest. Example for (2.25, 3): neighbours (2,3), (3,3), (3,4), (2,4) get weights 16,
            // about 1.78, 0.64 and 0.94, so (2,3) contributes about 0.83 of the result.
            if (nx[k] < 0 || nx[k] >= width || ny[k] < 0 || ny[k] >= height) continue;
            const float dx = xs - float(nx[k]);
            const float dy = ys - float(ny[k]);
            const float weight = 1.f / (dx * dx + dy * dy);
            const float value = m_src.data()[std::ptrdiff_t(ny[k]) * width + nx[k]];
            // A zero or tiny distance gives an infinite or huge weight; returning that neighbour's
            // value directly avoids inf/inf in the normalisation.
            if (!(weight < kExactWeight)) return value;
            w[inside] = weight;
            v[inside] = value;
            sum += weight;
            ++inside;
        }
        float out = 0.f;
        // The range check above guarantees at least one neighbour is inside, so sum is positive
        // here.
        for (int k = 0; k < inside; ++k) out += (w[k] / sum) * v[k];
        return out;
    }

    utils::_autobuf<float> m_row;
    const _raster_channel<float>& m_src;
    _raster_channel<float>& m_dest;
    const _plane_motion_base& m_motion;
};

// The four Gaussian weights of the neighbours (gx, gy), (gx + 1, gy),
// (gx + 1, gy + 1), (gx, gy + 1) of a position with fractions fx, fy.
void gaussian_weights(float fx, float fy, float w[4]) {
    // Each weight is exp of minus the squared distance to that neighbour; at fx = fy = 0 they are
    // 1, e^-1, e^-2, e^-1.
    w[0] = std::exp(-(fx * fx + fy * fy));
    w[1] = std::exp(-((1.f - fx) * (1.f - fx) + fy * fy));
    w[2] = std::exp(-((1.f - fx) * (1.f - fx) + (1.f - fy) * (1.f - fy)));
    w[3] = std::exp(-(fx * fx + (1.f - fy) * (1.f - fy)));
}

}  // namespace

void _plane_motion_none::prototype(int x, int y, int& xs, int& ys) const {
    xs = x;
    ys = y;
}

void _plane_motion_none::prototype(int x, int y, float& xs, float& ys) const {
    xs = float(x);
    ys = float(y);
}

void _plane_motion_none::update_bbox(int&, int&, int&, int&) const {}

void motion_implementation(_raster_channel<float>& plane, _task_controller& ctl,
                           const _plane_motion_base& motion) {
    // An empty plane returns without reporting any progress.
    if (plane.width() <= 0 || plane.height() <= 0) return;
    // The identity motion leaves the plane as it is, so the work is reported as complete at once.
    if (dynamic_cast<const _plane_motion_none*>(&motion)) {
        // Every sample is an exact hit on itself.
        ctl.report_progress(1.f);
        return;
    }
    // Rows are written into plane while other rows may read from any source row, so sampling must
    // use this unchanged copy.
    const _raster_channel<float> src(plane);
    threads::parallel_for_rows(ctl, plane.height(), _plane_motion(src, plane, motion));
}

bool motion_covers(const _plane_motion_base& motion, int x, int y, int width, int height) {
    float xs = 0.f, ys = 0.f;
    motion.prototype(x, y, xs, ys);
    const float fx = std::floor(xs);
    const float fy = std::floor(ys);
    // Some neighbour (fx or fx + 1, fy or fy + 1) is inside.
    return fx >= -1.f && fx < float(width) && fy >= -1.f && fy < float(height);
}

float interpolate_channel(const _raster_channel<float>& plane, float x, float y) {
    // x must be below width - 1 so that gx + 1 stays inside; with width 10, x = 8.99 passes and x
    // = 9 gives -FLT_MAX.
    if (!(x >= 0.f && x < float(plane.width() - 1) && y >= 0.f && y < float(plane.height() - 1)))
        return -FLT_MAX;
    const float gx = std::floor(x);
    const float gy = std::floor(y);
    float w[4];
    gaussian_weights(x - gx, y - gy, w);
    const int width = plane.width();
    const float* p = plane.data() + std::ptrdiff_t(gy) * width + std::ptrdiff_t(gx);
    // p[width + 1] is (gx + 1, gy + 1) and p[width] is (gx, gy + 1), matching the weight order.
    return (w[0] * p[0] + w[1] * p[1] + w[2] * p[width + 1] + w[3] * p[width]) /
           (w[0] + w[1] + w[2] + w[3]);
}

float interpolate_bitmap_raster_channel(const image::_bitmap_image_common<float>& frame, float x,
                                        float y, int c) {
    // No bounds check here; interpolate_bitmap_raster tests the interior before calling.
    const float gx = std::floor(x);
    const float gy = std::floor(y);
    float w[4];
    gaussian_weights(x - gx, y - gy, w);
    // Samples are interleaved three per pixel, so a row is 3 x width floats and c picks the
    // channel.
    const std::ptrdiff_t stride = std::ptrdiff_t(frame.get_meta().get_width()) * 3;
    const float* p =
        frame.get_raster().data() + std::ptrdiff_t(gy) * stride + std::ptrdiff_t(gx) * 3 + c;
    return (w[0] * p[0] + w[1] * p[3] + w[2] * p[stride + 3] + w[3] * p[stride]) /
           (w[0] + w[1] + w[2] + w[3]);
}

void interpolate_bitmap_raster(float& r, float& g, float& b,
                               const image::_bitmap_image_common<float>& frame, float x, float y) {
    const int width = frame.get_meta().get_width();
    const int height = frame.get_meta().get_height();
    if (!(x >= 0.f && x < float(width - 1) && y >= 0.f && y < float(height - 1))) {
        r = g = b = -FLT_MAX;
        return;
    }
    r = interpolate_bitmap_raster_channel(frame, x, y, 0);
    g = interpolate_bitmap_raster_channel(frame, x, y, 1);
    b = interpolate_bitmap_raster_channel(frame, x, y, 2);
}

_raster_channel<float>* interpolate_image_part(const _raster_channel<float>& plane, float x0,
                                               float y0, float angle, float sx, float sy, int R) {
    // For example, R = 32 gives the 65 x 65 patch.
    const int side = 2 * R + 1;
    auto out = std::make_unique<_raster_channel<float>>(side, side);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int j = -R; j <= R; ++j) {
        float* row = out->row_begin(j + R);
        const float v = y0 + float(j) - sy;
        for (int i = -R; i <= R; ++i) {
            const float u = x0 + float(i) - sx;
            // Each sample comes from R(angle)(p - (sx, sy)) with p = (x0 + i, y0 + j), a rotation
            // about the plane's origin; samples off the interior are -FLT_MAX.
            row[i + R] = interpolate_channel(plane, c * u - s * v, s * u + c * v);
        }
    }
    // The caller owns the returned channel.
    return out.release();
}

void log_channel(const _raster_channel<float>& plane, const std::wstring& file) {
    image::_internal_image img(new image::_internal_image_meta(plane.width(), plane.height(), 1.f));
    const float* in = plane.data();
    float* b = img.channelb().data();
    // Negative samples are clipped to 0 and the plane is written into the image's channelb.
    for (int i = 0; i < plane.size(); ++i) b[i] = std::max(in[i], 0.f);
    configuration::_config_params params;
    params.set_string("file", file);
    // Uses the dummy controller, so saving reports no progress and cannot be cancelled.
    io::_output_driver().save_image(cmss::_cmss(true), img, params, g_task_controller_dummy);
}

}  // namespace vov::hdri
