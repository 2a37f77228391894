/*
 * Estimates the camera motion between two frames of a merge and resamples a frame in place to undo
 * it, in three forms: the identity, a plane motion (rotation plus translation) and an integer
 * shift. The plane motion is built in stages. Keypoints come from the diagonal wavelet details of
 * a reduced brightness plane and are kept only if isolated and not in highlights. Each keypoint
 * then gets a best local shift by exposure-normalised window matching, and a least-squares fit
 * turns those shifts into an angle and a translation. The integer shift searches coarsely on
 * reduced copies and then refines at full size. resample and update_bbox of each motion share the
 * same forward mapping, so the crop matches the pixels that received data.
 */
#include "vivirovar/hdrimerge/raw/align-images-plane-motion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "vivirovar/utils/wavelet.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/raw/align-images-plane-motion";

using image::_bitmap_image_common;
using image::_raster_channel;

// The error of a shift that cannot be judged. Any real error is smaller, so such a shift never
// wins a search.
constexpr float kLargest = std::numeric_limits<float>::max();

// Keypoint grid: the first reduction, the wavelet's decimation and the
// second reduction.
constexpr int kFirstPack = 4;
constexpr int kSecondPack = 2;
// 4 * 2 * 2 = 16 frame pixels per keypoint cell: a point (px, py) of the reduced plane stands for
// frame pixel (16 px, 16 py).
constexpr int kGridStep = kFirstPack * 2 * kSecondPack;
constexpr int kMaxKeypoints = 20;
// Isolation: a response is kept when at most this many positions of its
// 15 x 15 neighbourhood exceed a fifth of it.
constexpr int kIsolationRadius = 7;
// 56 of the 225 positions, i.e. about a quarter of the neighbourhood.
constexpr int kIsolationCount = 56;
// Highlight filter: the share of a point's 9 x 9 pixels that may be clipped.
constexpr int kClipRadius = 4;
constexpr float kClipLevel = 0.95f;
constexpr float kClipShare = 0.75f;

// |M| = 2 phi / (2 - phi^2) for a rotation phi of about 0.025 radians.
constexpr double kLargestTangent = 0.0250156354;

// Interleaved RGB floats, three per pixel, row after row.
const float* samples(const _merge_image_base& frame) { return frame.image()->get_raster().data(); }
float* samples(_merge_image_base& frame) { return frame.image()->get_raster().data(); }

// The half-open range [lo, hi) of i in [-r, r] for which both p + i and
// q + i lie in their lines [0, n) and [0, m); `own` is the length of the
// range for q alone.
void overlap(int r, int p, int n, int q, int m, int& lo, int& hi, int& own) {
    // Example: r = 2, p = 1, n = 10, q = 0, m = 10 gives lo = max(-2, -1, 0) = 0, hi = min(3, 9,
    // 10) = 3 and own = 3.
    lo = std::max({-r, -p, -q});
    hi = std::min({r + 1, n - p, m - q});
    own = std::max(0, std::min(r + 1, m - q) - std::max(-r, -q));
}

// The one-level lifting wavelet of vivirovar/utils/wavelet.h on every row,
// then every column of the plane, in place; one tick per line.
void wavelet_2d(_raster_channel<float>& plane, _task_controller& ctl) {
    using Cubic = utils::interpolant_cubic<float>;
    const int w = plane.width(), h = plane.height();
    // One tick per row and one per column, w + h in all.
    _task_controller_tickable ticks(ctl, w + h);
    threads::parallel_for_limits(tbb::blocked_range<int>(0, h, 1), [&](const tbb::blocked_range<int>& rows) {
        // Each task keeps its own scratch line for the wavelet, so threads share no buffer.
        std::vector<float> line;
        const utils::wavelet_pack<float, float*, Cubic> pack(line);
        for (int y = rows.begin(); y != rows.end(); ++y) {
            ticks.tick();
            pack(plane.row_begin(y), w);
        }
    });
    threads::parallel_for_limits(tbb::blocked_range<int>(0, w, 1), [&](const tbb::blocked_range<int>& cols) {
        std::vector<float> line;
        using It = _raster_channel<float>::col_iterator;
        const utils::wavelet_pack<float, It, Cubic> pack(line);
        for (int x = cols.begin(); x != cols.end(); ++x) {
            ticks.tick();
            pack(plane.col_begin(x), h);
        }
    });
}

// The brightness sqrt(R^2 + G^2 + B^2) of the frame reduced by block means.
void packed_brightness(const _merge_image& frame, _raster_channel<float>& out, _task_controller& ctl) {
    // Frame sides are divided by 4 and the remainder is dropped, so up to three trailing rows and
    // columns are ignored.
    const int w = frame.width() / kFirstPack, h = frame.height() / kFirstPack;
    out.resize(w, h);
    const float* in = samples(frame);
    const std::ptrdiff_t stride = std::ptrdiff_t(frame.width()) * 3;
    const float norm = 1.f / float(kFirstPack * kFirstPack);
    threads::parallel_for_rows(ctl, h, [&](int y) {
        float* dst = out.row_begin(y);
        for (int x = 0; x < w; ++x) {
            float sum = 0.f;
            for (int j = 0; j < kFirstPack; ++j) {
                // Pixel (4x + i, 4y + j) of the frame; the stride is the frame width times three
                // samples.
                const float* p = in + (std::ptrdiff_t(y) * kFirstPack + j) * stride +
                                 std::ptrdiff_t(x) * kFirstPack * 3;
                for (int i = 0; i < kFirstPack; ++i, p += 3)
                    sum += std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            }
            // The sum of 16 pixel magnitudes times 1/16 is the block mean.
            dst[x] = sum * norm;
        }
    });
    ctl.report_progress(1.f);
}

// Zeroes the responses that are not isolated (see kIsolationCount).
void keep_isolated(_raster_channel<float>& Q) {
    // Counts read the unchanged copy K, so zeroing one response cannot change the verdict on its
    // neighbours, whatever the row order across threads.
    const _raster_channel<float> K(Q);
    const int w = Q.width(), h = Q.height();
    threads::parallel_for_rows(g_task_controller_dummy, h, [&](int y) {
        const int y0 = std::max(0, y - kIsolationRadius), y1 = std::min(h, y + kIsolationRadius + 1);
        for (int x = 0; x < w; ++x) {
            // A positive response always counts itself, since it exceeds a fifth of itself.
            const float level = 0.2f * K.data()[std::ptrdiff_t(y) * w + x];
            const int x0 = std::max(0, x - kIsolationRadius), x1 = std::min(w, x + kIsolationRadius + 1);
            int count = 0;
            for (int j = y0; j < y1; ++j) {
                const float* row = K.data() + std::ptrdiff_t(j) * w;
                for (int i = x0; i < x1; ++i) count += row[i] > level;
            }
            if (count > kIsolationCount) Q.row_begin(y)[x] = 0.f;
        }
    });
}

// Whether most pixels around the frame position (x, y) are clipped.
bool in_highlight(const _merge_image& frame, int x, int y) {
    const float* in = samples(frame);
    const int w = frame.width(), h = frame.height();
    int total = 0, clipped = 0;
    for (int j = std::max(0, y - kClipRadius); j <= std::min(h - 1, y + kClipRadius); ++j)
        for (int i = std::max(0, x - kClipRadius); i <= std::min(w - 1, x + kClipRadius); ++i) {
            const float* p = in + (std::ptrdiff_t(j) * w + i) * 3;
            ++total;
            clipped += p[0] > kClipLevel || p[1] > kClipLevel || p[2] > kClipLevel;
        }
    // For a full 9 x 9 window of 81 pixels, 61 or more pixels with any channel above 0.95 make a
    // highlight.
    return total > 0 && float(clipped) > kClipShare * float(total);
}

// The pixel at the source position (xs, ys) as the plane motion reads it,
// from the samples in of a w x h frame.
inline void sample_at(const float* in, int w, int h, float xs, float ys, float* out) {
    // Positions outside (-1, w) x (-1, h) get -1 in all three samples, the mark for no data.
    if (!(xs > -1.f && xs < float(w) && ys > -1.f && ys < float(h))) {
        out[0] = out[1] = out[2] = -1.f;
        return;
    }
    const int x0 = int(std::floor(xs)), y0 = int(std::floor(ys));
    // The four grid neighbours: (x0, y0), (x0, y0+1), (x0+1, y0), (x0+1, y0+1).
    const int nx[4] = {x0, x0, x0 + 1, x0 + 1};
    const int ny[4] = {y0, y0 + 1, y0, y0 + 1};
    float sum[3] = {0.f, 0.f, 0.f};
    float weights = 0.f;
    for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || nx[k] >= w || ny[k] < 0 || ny[k] >= h) continue;
        const float ddx = float(nx[k]) - xs, ddy = float(ny[k]) - ys;
        // Inverse squared distance; an exact hit gives infinity, which the next test catches.
        const float weight = 1.f / (ddx * ddx + ddy * ddy);
        const float* p = in + (std::ptrdiff_t(ny[k]) * w + nx[k]) * 3;
        // A squared distance of at most 0.001 (about 0.03 pixels) takes that neighbour's sample
        // unchanged.
        if (weight >= 1000.f) {
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
            return;
        }
        for (int c = 0; c < 3; ++c) sum[c] += weight * p[c];
        weights += weight;
    }
    if (weights == 0.f) {
        out[0] = out[1] = out[2] = -1.f;
        return;
    }
    for (int c = 0; c < 3; ++c) out[c] = sum[c] / weights;
}

// A copy of the frame's samples.
utils::_autobuf<float> copy_of(const _merge_image& frame) {
    const auto& raster = frame.image()->get_raster();
    utils::_autobuf<float> copy(raster.size());
    std::copy_n(raster.data(), raster.size(), copy.data());
    return copy;
}

}  // namespace

// The identity.

_align_images::~_align_images() = default;
// The identity leaves frames and bounding boxes untouched.
_align_images* _align_images::create() { return new _align_images; }
void _align_images::resample(_merge_image&) const {}
void _align_images::update_bbox(int&, int&, int&, int&) const {}
_align_images* _align_images::clone() const { return new _align_images; }

// The plane motion.

_align_images_plane_motion::_align_images_plane_motion(float tx, float ty, float phi, int width,
                                                       int height)
    : m_tx(tx), m_ty(ty), m_phi(phi), m_width(width), m_height(height) {}

_align_images* _align_images_plane_motion::clone() const {
    return new _align_images_plane_motion(m_tx, m_ty, m_phi, m_width, m_height);
}

_align_images_plane_motion* _align_images_plane_motion::create(const _merge_image& base,
                                                               const _merge_image& source,
                                                               float saturation,
                                                               _task_controller& ctl) {
    std::list<std::pair<int, int>> points;
    _task_controller_scaled finding(ctl, 0.f, 0.5f);
    // Returns the grid step (16) by which the reduced keypoint positions are scaled to frame
    // pixels.
    const int f = _find_all_keypoints(source, points, finding);
    ctl.report_progress(0.5f);
    std::list<_keypoint_and_shift> shifts;
    if (!points.empty()) {
        _task_controller_scaled searching(ctl, 0.5f, 0.9f);
        _task_controller_tickable ticks(searching, int(points.size()));
        for (const auto& [px, py] : points) {
            const int x = f * px, y = f * py;
            // With r = f = 16 the search tries shifts from -32 to 32 on both axes over a 33 x 33
            // window.
            const auto [dx, dy] = _find_optimal_shift(base, source, saturation, x, y, f);
            shifts.push_back({x, y, dx, dy});
            ticks.tick();
        }
    }
    ctl.report_progress(0.9f);
    float tx = 0.f, ty = 0.f, phi = 0.f;
    // An empty list gives tx = ty = phi = 0, so the result is then the identity. A rotation that
    // is too large throws from inside.
    _optimal_plane_motion(shifts, tx, ty, phi);
    ctl.report_progress(1.f);
    return new _align_images_plane_motion(tx, ty, phi, base.width(), base.height());
}

void _align_images_plane_motion::resample(_merge_image& frame) const {
    // Skips the copy and the pass when the motion is exactly the identity.
    if (m_tx == 0.f && m_ty == 0.f && m_phi == 0.f) return;  // every pixel reads itself
    const int w = frame.width(), h = frame.height();
    const utils::_autobuf<float> copy = copy_of(frame);
    const float* in = copy.data();
    float* out = samples(frame);
    const float c = std::cos(m_phi), s = std::sin(m_phi);
    threads::parallel_for_rows(g_task_controller_dummy, h, [&](int y) {
        float* p = out + std::ptrdiff_t(y) * w * 3;
        for (int x = 0; x < w; ++x, p += 3) {
            // Pixel (x, y) reads the source at its rotation by phi plus (tx, ty). Example: phi = 0
            // and tx = 2 make pixel (5, 7) read (7, 7).
            const float xs = c * float(x) + s * float(y) + m_tx;
            const float ys = -s * float(x) + c * float(y) + m_ty;
            sample_at(in, w, h, xs, ys, p);
        }
    });
}

void _align_images_plane_motion::update_bbox(int& left, int& top, int& right, int& bottom) const {
    const float c = std::cos(m_phi), s = std::sin(m_phi);
    // back_x and back_y invert the mapping of resample: given a source position (X, Y), they give
    // the output pixel that reads it.
    const auto back_x = [&](float X, float Y) { return c * (X - m_tx) - s * (Y - m_ty); };
    const auto back_y = [&](float X, float Y) { return s * (X - m_tx) + c * (Y - m_ty); };
    const float W = float(m_width - 1), H = float(m_height - 1);
    // Each edge is the most inward image of the source's two corners on that side. Example: phi =
    // 0, tx = 3 and width 100 leave left as it is and move right to 100 - 3 = 97.
    left = std::max(left, int(std::ceil(std::max(back_x(0, 0), back_x(0, H)))));
    top = std::max(top, int(std::ceil(std::max(back_y(0, 0), back_y(W, 0)))));
    right = std::min(right, int(std::floor(std::min(back_x(W, 0), back_x(W, H)))) + 1);
    bottom = std::min(bottom, int(std::floor(std::min(back_y(0, H), back_y(W, H)))) + 1);
}

float _shift_error(const _merge_image& a, const _merge_image& b, float saturation, int x, int y,
                   int dx, int dy, int r) {
    if (r < 0) return kLargest;
    // Samples are capped just below saturation so clipped highlights, which differ between
    // exposures, do not dominate the match.
    const float s = 0.95f * saturation;
    int i0, i1, j0, j1, wi, wj;
    // Window of radius r around (x, y) in b facing the one around (x + dx, y + dy) in a; wi and wj
    // are b's window sides when a is ignored.
    overlap(r, x + dx, a.width(), x, b.width(), i0, i1, wi);
    overlap(r, y + dy, a.height(), y, b.height(), j0, j1, wj);
    if (i0 >= i1 || j0 >= j1) return kLargest;
    // A shift that leaves only a sliver of the source window facing the base
    // frame matches that sliver by chance.
    if (2 * std::int64_t(i1 - i0) * (j1 - j0) < std::int64_t(wi) * wj) return kLargest;
    const float* A = samples(a);
    const float* B = samples(b);
    const std::ptrdiff_t sa = std::ptrdiff_t(a.width()) * 3, sb = std::ptrdiff_t(b.width()) * 3;
    const int n3 = (i1 - i0) * 3;
    double suma = 0, sumb = 0;
    for (int j = j0; j < j1; ++j) {
        const float* pa = A + (y + dy + j) * sa + std::ptrdiff_t(x + dx + i0) * 3;
        const float* pb = B + (y + j) * sb + std::ptrdiff_t(x + i0) * 3;
        float ra = 0.f, rb = 0.f;
        for (int k = 0; k < n3; ++k) {
            ra += std::min(pa[k], s);
            rb += std::min(pb[k], s);
        }
        suma += ra;
        sumb += rb;
    }
    const double n = double(i1 - i0) * double(j1 - j0);
    // Each window is scaled by the reciprocal of its mean capped sample. Example: means of 0.2 in
    // a and 0.05 in b both become 1, so a brighter and a darker frame can be compared.
    const float ma = float(3.0 * n / suma), mb = float(3.0 * n / sumb);  // 1 / mean
    double err = 0;
    for (int j = j0; j < j1; ++j) {
        const float* pa = A + (y + dy + j) * sa + std::ptrdiff_t(x + dx + i0) * 3;
        const float* pb = B + (y + j) * sb + std::ptrdiff_t(x + i0) * 3;
        float row = 0.f;
        for (int k = 0; k < n3; ++k) {
            const float d = std::min(pa[k], s) * ma - std::min(pb[k], s) * mb;
            row += d * d;
        }
        err += row;
    }
    // The mean squared difference per pixel, summed over the three channels.
    return float(err / n);
}

std::pair<int, int> _find_optimal_shift(const _merge_image& a, const _merge_image& b,
                                        float saturation, int x, int y, int r) {
    if (r < 0) return {0, 0};
    // The search covers shifts up to 2r on each axis: r = 16 gives 65 x 65 candidates.
    const int side = 4 * r + 1;
    std::vector<float> errors(std::size_t(side) * side);
    // Every candidate's error is written to its own entry, so the parallel pass does not depend on
    // the thread count.
    threads::parallel_for_limits(tbb::blocked_range<int>(0, side, 1), [&](const tbb::blocked_range<int>& rows) {
        for (int j = rows.begin(); j != rows.end(); ++j)
            for (int i = 0; i < side; ++i)
                errors[std::size_t(j) * side + i] =
                    _shift_error(a, b, saturation, x, y, i - 2 * r, j - 2 * r, r);
    });
    float best = kLargest;
    std::pair<int, int> shift(0, 0);
    // Strict < in row order keeps the first minimum (smallest dy, then smallest dx). If every
    // error is kLargest, the shift stays (0, 0).
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            if (errors[std::size_t(j) * side + i] < best) {
                best = errors[std::size_t(j) * side + i];
                shift = {i - 2 * r, j - 2 * r};
            }
    return shift;
}

void _optimal_plane_motion(const std::list<_keypoint_and_shift>& points, float& tx, float& ty,
                           float& phi) {
    const std::size_t n = points.size();
    tx = ty = phi = 0.f;
    if (n == 0) return;
    if (n == 1) {
        // A single point fixes only the translation: U - X = -dx.
        tx = float(-points.front().dx);
        ty = float(-points.front().dy);
        return;
    }
    // Sums in double: in single precision the products of pixel positions
    // of large frames cancel into noise that reads as a rotation.
    double sX = 0, sY = 0, sU = 0, sV = 0, P = 0, Q = 0;
    for (const auto& p : points) {
        // The fitted motion maps (X, Y) to (U, V), the point minus its shift, in the form U = c X
        // + s Y + tx and V = -s X + c Y + ty of resample.
        const double X = p.x, Y = p.y, U = p.x - p.dx, V = p.y - p.dy;
        sX += X, sY += Y, sU += U, sV += V;
        P += X * U + Y * V;
        Q += X * V - Y * U;
    }
    const double N = double(n);
    // A zero denominator or cancelling sums yield an infinite or NaN M, which the range test below
    // rejects.
    const double M = (sY * sU + N * Q - sV * sX) / (N * P - sU * sX - sV * sY);
    double angle;
    // Below 0.001 the root equals M to within about M^3 / 2, so -M is used and the division by M
    // is avoided.
    if (std::fabs(M) < 0.001) {
        angle = -M;
    } else if (!(std::fabs(M) < kLargestTangent)) {
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, "Camera motion compensation is too big",
                                           "Try to use a tripod or hold your camera more steadily");
    } else {
        const double o = 1.0 / M;
        // The root of smaller magnitude of M phi^2 + 2 phi - 2M = 0, negated. Example: M = 0.01
        // gives o = 100 and an angle of about -0.01.
        angle = o > 0 ? o - std::sqrt(o * o + 2) : o + std::sqrt(o * o + 2);
    }
    phi = float(angle);
    const double c = std::cos(double(phi)), s = std::sin(double(phi));
    // With the angle fixed, the translation is the mean of what the rotation leaves unexplained.
    tx = float((sU - c * sX - s * sY) / N);
    ty = float((sV + s * sX - c * sY) / N);
}

// Keypoints.

void _pack_raster_channel(const _raster_channel<float>& src, _raster_channel<float>& dst, int factor,
                          _task_controller& ctl) {
    VOV_ASSERT(0 < factor);
    const int w = src.width() / factor, h = src.height() / factor;
    // Block means over factor x factor squares; remainders are dropped, and dst is reallocated
    // only when its size differs.
    if (dst.width() != w || dst.height() != h) dst.resize(w, h);
    const float norm = 1.f / float(factor * factor);
    threads::parallel_for_rows(ctl, h, [&](int y) {
        float* out = dst.row_begin(y);
        for (int x = 0; x < w; ++x) {
            float sum = 0.f;
            for (int j = 0; j < factor; ++j) {
                const float* in = src.row_begin(y * factor + j) + std::ptrdiff_t(x) * factor;
                for (int i = 0; i < factor; ++i) sum += in[i];
            }
            out[x] = sum * norm;
        }
    });
    ctl.report_progress(1.f);
}

std::pair<int, int> _mark_the_most_hot_point(_raster_channel<float>& plane) {
    const int w = plane.width(), h = plane.height();
    // A margin of a twentieth of the shorter side. Picks are taken from rows m to h - m - 1 and
    // from columns m onwards.
    const int m = std::min(w / 20, h / 20);
    if (m >= h - m) return {-1, -1};
    float best = -std::numeric_limits<float>::infinity();
    int cx = -1, cy = -1;
    for (int y = m; y < h - m; ++y) {
        const float* row = plane.row_begin(y);
        for (int x = m; x < w; ++x)
            if (row[x] > best) {
                best = row[x];
                cx = x, cy = y;
            }
    }
    // Zero, negative, NaN or subnormal maxima end the picking.
    if (!(best > std::numeric_limits<float>::min())) return {-1, -1};
    for (int j = -m; j <= m; ++j)
        for (int i = -m; i <= m; ++i) {
            const int x = cx + i, y = cy + j;
            if (x < 0 || x >= w || y < 0 || y >= h) continue;
            // Values are damped by their Chebyshev distance over m, so the next pick lies
            // elsewhere. Example: m = 5 multiplies a sample two cells away by 0.4 and leaves the
            // ring at distance 5 as it was.
            plane.row_begin(y)[x] *= float(std::max(std::abs(i), std::abs(j))) / float(m);
        }
    plane.row_begin(cy)[cx] = 0.f;
    return {cx, cy};
}

int _find_all_keypoints(const _merge_image& frame, std::list<std::pair<int, int>>& points,
                        _task_controller& ctl) {
    const int w4 = frame.width() / kFirstPack, h4 = frame.height() / kFirstPack;
    // The wavelet mirrors up to 10 samples about each end of a line: shorter
    // lines have no details to offer.
    if (w4 <= utils::G_WAVELET_MIN_ARRAY_LENGTH || h4 <= utils::G_WAVELET_MIN_ARRAY_LENGTH) {
        ctl.report_progress(1.f);
        // Still returns the grid step, with no points added.
        return kGridStep;
    }
    _raster_channel<float> P(0, 0);
    {
        _task_controller_scaled packing(ctl, 0.f, 0.6f);
        packed_brightness(frame, P, packing);
    }
    {
        _task_controller_scaled transforming(ctl, 0.6f, 0.75f);
        wavelet_2d(P, transforming);
    }
    // The diagonal details: odd columns of odd rows.
    const int x0 = w4 / 2, y0 = h4 / 2;
    _raster_channel<float> D(w4 - x0, h4 - y0, _raster_channel<float>::_uninitialized{});
    {
        _task_controller_scaled copying(ctl, 0.75f, 0.8f);
        threads::parallel_for_rows(copying, D.height(), [&](int y) {
            const float* in = P.row_begin(y0 + y) + x0;
            float* out = D.row_begin(y);
            // The factor 100 lifts the small detail values well above the threshold of
            // _mark_the_most_hot_point.
            for (int x = 0; x < D.width(); ++x) out[x] = 100.f * in[x];
        });
        ctl.report_progress(0.8f);
    }
    _raster_channel<float> Q(0, 0);
    {
        _task_controller_scaled packing(ctl, 0.8f, 0.9f);
        _pack_raster_channel(D, Q, kSecondPack, packing);
    }
    keep_isolated(Q);
    std::list<std::pair<int, int>> picks;
    {
        _task_controller_scaled picking(ctl, 0.9f, 1.f);
        _task_controller_tickable ticks(picking, kMaxKeypoints);
        // At most 20 picks, strongest first; each call damps the area around its pick before the
        // next one.
        for (int k = 0; k < kMaxKeypoints; ++k) {
            const auto pick = _mark_the_most_hot_point(Q);
            if (pick.first < 0) break;
            picks.push_back(pick);
            ticks.tick();
        }
    }
    for (const auto& p : picks)
        if (!in_highlight(frame, kGridStep * p.first, kGridStep * p.second)) points.push_back(p);
    ctl.report_progress(1.f);
    return kGridStep;
}

// The integer shift.

_align_images_shift::_align_images_shift(int dx, int dy, int width, int height)
    : m_dx(dx), m_dy(dy), m_width(width), m_height(height) {}

_align_images* _align_images_shift::clone() const {
    return new _align_images_shift(m_dx, m_dy, m_width, m_height);
}

float _shift_error(const _merge_image_base& a, const _merge_image_base& b, int dx, int dy) {
    const int aw = a.width(), ah = a.height(), bw = b.width(), bh = b.height();
    const int x0 = std::max(0, dx), x1 = std::min(aw, bw + dx);
    const int y0 = std::max(0, dy), y1 = std::min(ah, bh + dy);
    // No overlap gives 0.
    if (x0 >= x1 || y0 >= y1) return 0.f;
    const float* A = samples(a);
    const float* B = samples(b);
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        const float* pa = A + (std::ptrdiff_t(y) * aw + x0) * 3;
        // Pixel (x, y) of a faces pixel (x - dx, y - dy) of b; the error is the mean absolute
        // difference per pixel over the overlap, summed over channels.
        const float* pb = B + (std::ptrdiff_t(y - dy) * bw + (x0 - dx)) * 3;
        for (int k = 0; k < (x1 - x0) * 3; ++k) sum += std::fabs(double(pa[k]) - double(pb[k]));
    }
    return float(sum / (double(x1 - x0) * double(y1 - y0)));
}

void _find_optimal_shift(const _merge_image_base& a, const _merge_image_base& b, int& dx, int& dy,
                         int r, _task_controller& ctl) {
    // Searches the square of radius r around the incoming shift and replaces it by the best one;
    // ties keep the first found in row order.
    const int x0 = dx, y0 = dy;
    float best = std::numeric_limits<float>::infinity();
    {
        _task_controller_tickable ticks(ctl, 2 * std::max(r, 0) + 1);
        for (int j = y0 - r; j <= y0 + r; ++j) {
            ticks.tick();
            for (int i = x0 - r; i <= x0 + r; ++i) {
                const float e = _shift_error(a, b, i, j);
                if (e < best) {
                    best = e;
                    dx = i, dy = j;
                }
            }
        }
    }
    ctl.report_progress(1.f);
}

_align_images_shift* _align_images_shift::create(const _merge_image& a, const _merge_image& b,
                                                 _task_controller& ctl) {
    const auto up = [](int v) { return (v + 999) / 1000; };
    // The factor is the ceiling of the longer side over 1000, at least 1. Example: 6000 x 4000
    // gives 6.
    const int factor = std::max({1, up(a.width()), up(a.height())});
    int dx = 0, dy = 0;
    {
        const _packed_image pa(*a.image(), factor), pb(*b.image(), factor);
        ctl.report_progress(0.1f);
        _task_controller_scaled coarse(ctl, 0.1f, 0.5f);
        // Coarse search up to 15 reduced pixels each way; with factor 6 that is 90 frame pixels.
        _find_optimal_shift(pa, pb, dx, dy, 15, coarse);
    }
    // Scaled to frame pixels, then refined within factor / 2 (3 for factor 6), which covers the
    // coarse grid's rounding.
    dx *= factor, dy *= factor;
    _task_controller_scaled fine(ctl, 0.5f, 1.f);
    _find_optimal_shift(a, b, dx, dy, factor / 2, fine);
    ctl.report_progress(1.f);
    return new _align_images_shift(dx, dy, a.width(), a.height());
}

void _align_images_shift::resample(_merge_image& frame) const {
    const int w = frame.width(), h = frame.height();
    const utils::_autobuf<float> copy = copy_of(frame);
    float* out = samples(frame);
    threads::parallel_for_rows(g_task_controller_dummy, h, [&](int y) {
        float* p = out + std::ptrdiff_t(y) * w * 3;
        const int ys = y - m_dy;
        for (int x = 0; x < w; ++x, p += 3) {
            const int xs = x - m_dx;
            // Pixel (x, y) takes source pixel (x - dx, y - dy); those outside the frame get the -1
            // no-data mark.
            if (xs < 0 || xs >= w || ys < 0 || ys >= h) {
                p[0] = p[1] = p[2] = -1.f;
                continue;
            }
            const float* q = copy.data() + (std::ptrdiff_t(ys) * w + xs) * 3;
            p[0] = q[0], p[1] = q[1], p[2] = q[2];
        }
    });
}

void _align_images_shift::update_bbox(int& left, int& top, int& right, int& bottom) const {
    // The output has source data for x in [dx, width + dx) and y in [dy, height + dy), matching
    // resample.
    left = std::max(left, m_dx);
    top = std::max(top, m_dy);
    right = std::min(right, m_width + m_dx);
    bottom = std::min(bottom, m_height + m_dy);
}

}  // namespace vov::hdri
