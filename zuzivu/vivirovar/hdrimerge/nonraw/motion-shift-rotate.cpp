/*
 * Estimates the rotation and shift between two equally sized frames of a bracket. Each frame
 * becomes a soft mask of its mid-tones, with thresholds taken from the second frame's largest
 * sample times lo_scale. Both masks are packed to about a million samples. Points of interest come
 * from the diagonal wavelet detail of the second packed mask, and a 15 x 15 block search at each
 * point gives a coarse fit. Each point is then refined in parallel at full resolution on a
 * half-pixel grid around the coarse motion, sharing one progress total under a mutex. Outliers are
 * dropped until none remain, and a least-squares fit gives the angle and shift that prototype
 * inverts and update_bbox applies.
 */
#include "vivirovar/hdrimerge/nonraw/motion-shift-rotate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vivirovar/hdrimerge/nonraw/merge-impl.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/utils/wavelet.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/nonraw/motion-shift-rotate";

using image::_bitmap_image_common;
using image::_raster_channel;

// Half side of the refinement's patches (65 x 65 samples).
constexpr int kPatchRadius = 32;
// The reference patch and every candidate patch are kPatchSide x kPatchSide = 65 x 65 samples.
constexpr int kPatchSide = 2 * kPatchRadius + 1;
// Points refined at full resolution come from at most 8 x 8 grid cells.
constexpr int kGridCells = 8;

// With why, both translated texts go to the exception; the first call never returns, so the second
// runs only when why is null.
[[noreturn]] void refuse(int line, const char* what, const char* why = nullptr) {
    const intl::_dgettext text(G_CORE_DOMAIN);
    if (why) brxthrowif_impl<_brxerror_runtime>(kSource, line, text.tr(what), text.tr(why));
    brxthrowif_impl<_brxerror_runtime>(kSource, line, text.tr(what));
}

[[noreturn]] void too_few_points(int line) {
    refuse(line,
           "Need at least 2 points of interest to calculate shift & rotation in order to merge "
           "images");
}

// Adds |p[i] - q[i]| for i < n into eight running sums, element i into sum
// i mod 8. The order of the additions is fixed, so every caller gets the
// same bits for the same data.
inline void add_abs_differences(const float* p, const float* q, int n, float sums[8]) {
    int i = 0;
#if defined(__SSE2__)
    // AND with 0x7fffffff clears the sign bit, giving the same bits as fabs. Because i is a
    // multiple of 8, lane k of s0 or s1 adds element i + k, which is sum k as in the scalar loop.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 s0 = _mm_loadu_ps(sums);
    __m128 s1 = _mm_loadu_ps(sums + 4);
    for (; i + 8 <= n; i += 8) {
        s0 = _mm_add_ps(
            s0, _mm_and_ps(magnitude, _mm_sub_ps(_mm_loadu_ps(p + i), _mm_loadu_ps(q + i))));
        s1 = _mm_add_ps(s1, _mm_and_ps(magnitude, _mm_sub_ps(_mm_loadu_ps(p + i + 4),
                                                             _mm_loadu_ps(q + i + 4))));
    }
    _mm_storeu_ps(sums, s0);
    _mm_storeu_ps(sums + 4, s1);
#endif
    // This runs only without SSE2; with it, i already stands past every full block of 8.
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k) sums[k] += std::fabs(p[i + k] - q[i + k]);
    // The tail adds to sum i & 7, that is i mod 8, as the full blocks did.
    for (; i < n; ++i) sums[i & 7] += std::fabs(p[i] - q[i]);
}

// A fixed pairwise tree, so equal sums give equal bits on every call.
inline float total(const float s[8]) {
    return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

// ---- Masks ---------------------------------------------------------------

// The soft mask of the mid-tones of one frame: 0 below lo, 1 above hi,
// linear between, from the largest of the three samples times scale.
void make_mask(const _bitmap_image_common<float>& img, float scale, float lo, float hi,
               _raster_channel<float>& mask) {
    // The mask's width and height must match img, which holds three interleaved floats per pixel.
    // Example: lo 0.3, hi 0.7, scale 2 and largest sample 0.25 give v = 0.5 and a mask value of
    // 0.5.
    const int width = mask.width();
    const float* data = img.get_raster().data();
    const bool ramp = hi > lo;
    const float inv = ramp ? 1.f / (hi - lo) : 0.f;
    // No progress reaches the caller's controller from this pass.
    threads::parallel_for_rows(g_task_controller_dummy, mask.height(), [&](int y) {
        const float* in = data + std::ptrdiff_t(y) * width * 3;
        float* out = mask.row_begin(y);
        for (int x = 0; x < width; ++x, in += 3) {
            const float v = std::max(std::max(scale * in[0], scale * in[1]), scale * in[2]);
            // NaN and an empty range (a black frame) give 0.
            out[x] = v > hi ? 1.f : (ramp && v >= lo ? (v - lo) * inv : 0.f);
        }
    });
}

// ---- Points of interest --------------------------------------------------

// The points of interest of the packed mask PB as positions in PB: the
// first isolated diagonal detail of each cell of the 8 x 8 grid over the
// central part of the detail map. Planes whose lines are too short to be
// mirrored give none.
std::list<std::pair<int, int>> points_of_interest(const _raster_channel<float>& PB) {
    std::list<std::pair<int, int>> points;
    const int W = PB.width();
    const int H = PB.height();
    // Returns empty when either side is at or below the wavelet's minimum length.
    if (W <= utils::G_WAVELET_MIN_ARRAY_LENGTH || H <= utils::G_WAVELET_MIN_ARRAY_LENGTH)
        return points;

    // One level of the lifting wavelet, rows first, then the columns of the
    // row details (the only ones the diagonal band needs), on a copy: PB
    // itself stays as it is.
    using Cubic = utils::interpolant_cubic<float>;
    _raster_channel<float> t(PB);
    std::vector<float> work;
    const utils::wavelet_pack<float, float*, Cubic> pack_row(work);
    const utils::wavelet_pack<float, _raster_channel<float>::col_iterator, Cubic> pack_col(work);
    for (int y = 0; y < H; ++y) pack_row(t.row_begin(y), W);
    // After the row pass, the details of each row are read from x0 = ceil(W / 2) on; for W = 9, x0
    // = 5 and four detail columns follow. Only those columns get the column pass.
    const int x0 = (W + 1) / 2;
    const int y0 = (H + 1) / 2;
    for (int x = x0; x < W; ++x) pack_col(t.col_begin(x), H);

    // The lower right quadrant, details of details, is the diagonal band; only its magnitude is
    // kept.
    const int bw = W - x0;
    const int bh = H - y0;
    _raster_channel<float> band(bw, bh, _raster_channel<float>::_uninitialized{});
    for (int y = 0; y < bh; ++y) {
        const float* in = t.row_begin(y0 + y) + x0;
        float* out = band.row_begin(y);
        for (int x = 0; x < bw; ++x) out[x] = std::fabs(in[x]);
    }
    // A band narrower than 2 in either direction is not packed by 2, and no points are returned.
    if (bw < 2 || bh < 2) return points;
    _packed_channel D(band, 2);
    const int w = D.width();
    const int h = D.height();
    const _fabshh_binarization binary;
    // Each sample is replaced by its binarised value, in place.
    for (int i = 0; i < D.size(); ++i) D.data()[i] = binary(D.data()[i]);

    // Keep a detail only where the 7 x 7 window around it is sparse.
    const _raster_channel<float> dense(D);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float s = 0.f;
            int c = 0;
            for (int j = std::max(0, y - 3); j <= std::min(h - 1, y + 3); ++j)
                for (int i = std::max(0, x - 3); i <= std::min(w - 1, x + 3); ++i) {
                    s += dense.data()[std::ptrdiff_t(j) * w + i];
                    ++c;
                }
            // Windows are clipped at the edges and c counts only the samples inside. A full 7 x 7
            // window keeps its detail only when its sum is below 14.7; a NaN sum also clears it.
            if (!(s < 0.3f * float(c))) D.row_begin(y)[x] = 0.f;
        }

    // Cells 1 to 8 of ten strips per axis skip the outer tenth on each side. For h = 100, cell 1
    // covers rows 10 to 19 and cell 8 rows 80 to 89. This gives at most 64 points.
    for (int i = 1; i <= kGridCells; ++i)
        for (int j = 1; j <= kGridCells; ++j) {
            bool found = false;
            // The first positive normal sample in row order wins; break leaves the row, and found
            // stops the outer loop.
            for (int y = i * h / 10; !found && y < (i + 1) * h / 10; ++y)
                for (int x = j * w / 10; x < (j + 1) * w / 10; ++x)
                    if (D.row_begin(y)[x] > FLT_MIN) {
                        points.emplace_back(x, y);
                        found = true;
                        break;
                    }
        }
    // Back to positions in PB.
    std::list<std::pair<int, int>> out;
    // D's positions are scaled by W / w and H / h and rounded half up.
    for (const auto& [x, y] : points)
        out.emplace_back(int(std::floor(float(x) * float(W) / float(w) + 0.5f)),
                         int(std::floor(float(y) * float(H) / float(h) + 0.5f)));
    return out;
}

// ---- Refinement ----------------------------------------------------------

// B sampled on the half-pixel grid that every candidate patch of one point
// draws from, split by the parity of the grid position into four planes,
// so that each candidate's patch is a plain 65 x 65 window of one of them.
class _candidate_grid {
public:
    // Grid position (p, q), p and q from 0 to 128 + 8 scale, stands for
    // (u, v) = (X - sx, Y - sy) + 0.5 (p - 64 - 4 scale, q - 64 - 4 scale),
    // sampled at R(angle)(u, v).
    _candidate_grid(const _raster_channel<float>& B, float X, float Y, float sx, float sy, float c,
                    float s, int scale)
        : m_last(8 * scale) {
        // n = 129 + 8 scale grid positions per axis. For scale 1, n = 137: the even positions
        // split into planes 69 wide and the odd ones into planes 68 wide.
        const int n = 2 * (kPatchSide - 1) + 1 + 8 * scale;
        for (int py = 0; py < 2; ++py)
            for (int px = 0; px < 2; ++px) {
                _part& part = m_parts[2 * py + px];
                part.w = (n + 1 - px) / 2;
                part.h = (n + 1 - py) / 2;
                part.v.resize(std::size_t(part.w) * part.h);
                // Summed-area tables with a zero first row and column, hence the extra row and
                // column.
                part.bad.assign(std::size_t(part.w + 1) * (part.h + 1), 0);
            }
        // A grid position of centre means zero offset; each step is half a pixel.
        const int centre = kPatchSide - 1 + 4 * scale;
        const float u0 = X - sx;
        const float v0 = Y - sy;
        for (int q = 0; q < n; ++q) {
            const float v = v0 + 0.5f * float(q - centre);
            for (int p = 0; p < n; ++p) {
                const float u = u0 + 0.5f * float(p - centre);
                _part& part = m_parts[2 * (q & 1) + (p & 1)];
                part.v[std::size_t(q >> 1) * part.w + (p >> 1)] =
                    interpolate_channel(B, c * u - s * v, s * u + c * v);
            }
        }
        // Counts of samples outside B over every top-left rectangle.
        for (_part& part : m_parts)
            for (int y = 0; y < part.h; ++y)
                for (int x = 0; x < part.w; ++x) {
                    const int out = part.v[std::size_t(y) * part.w + x] == -FLT_MAX ? 1 : 0;
                    // Standard summed-area recurrence: bad(x, y) is the number of outside samples
                    // above and to the left of (x, y).
                    part.bad[std::size_t(y + 1) * (part.w + 1) + x + 1] =
                        out + part.bad[std::size_t(y) * (part.w + 1) + x + 1] +
                        part.bad[std::size_t(y + 1) * (part.w + 1) + x] -
                        part.bad[std::size_t(y) * (part.w + 1) + x];
                }
    }

    // The deviation of candidate (k, l) from the reference patch: the mean
    // absolute difference, or infinity when the patch reaches outside B.
    float deviation(int k, int l, const _raster_channel<float>& reference) const {
        // Candidate k starts at grid column 8 scale - k and takes every second column, which is 65
        // unit-spaced samples of one plane. Its patch is centred half a pixel further per step of
        // k.
        const int ox = m_last - k;
        const int oy = m_last - l;
        const _part& part = m_parts[2 * (oy & 1) + (ox & 1)];
        const int c0 = ox >> 1;
        const int r0 = oy >> 1;
        const auto bad = [&](int x, int y) { return part.bad[std::size_t(y) * (part.w + 1) + x]; };
        // Four lookups give the number of outside samples in the 65 x 65 window; any nonzero count
        // gives infinity.
        if (bad(c0 + kPatchSide, r0 + kPatchSide) - bad(c0, r0 + kPatchSide) -
                bad(c0 + kPatchSide, r0) + bad(c0, r0) !=
            0)
            return INFINITY;
        float sums[8] = {};
        // Row j of the candidate is paired with row j of the reference, which must have 65 x 65
        // samples.
        for (int j = 0; j < kPatchSide; ++j)
            add_abs_differences(part.v.data() + std::size_t(r0 + j) * part.w + c0,
                                reference.row_begin(j), kPatchSide, sums);
        return total(sums) / float(kPatchSide * kPatchSide);
    }

private:
    struct _part {
        int w = 0, h = 0;
        std::vector<float> v;
        std::vector<int> bad;
    };
    int m_last;  // 8 scale, the index of the last candidate
    _part m_parts[4];
};

// The fit's sums over points given as (a, b) -> (a', b').
struct _fit_sums {
    // Sums for the fit a' = c a + s b + tx, b' = -s a + c b + ty with c = cos(angle) and s =
    // sin(angle); D and C collect the dot and cross products of (a, b) with (a', b').
    double n = 0, Sa = 0, Sb = 0, SA = 0, SB = 0, D = 0, C = 0;
    void add(double a, double b, double a2, double b2) {
        n += 1;
        Sa += a, Sb += b, SA += a2, SB += b2;
        D += a * a2 + b * b2;
        C += a * b2 - b * a2;
    }
    void solve(float& angle, float& tx, float& ty) const {
        // r is the ratio of the centred cross and dot sums; the least-squares angle is -atan(r).
        // With fewer than 2 points r is NaN, and a zero denominator gives NaN or infinity, both
        // refused below.
        const double r = n < 2 ? NAN : (n * C + Sb * SA - Sa * SB) / (n * D - Sa * SA - Sb * SB);
        double phi = 0;
        // Below 0.001, -r is used directly. From the limit up, and for NaN, the fit is refused. In
        // between, for example r = 0.02, g = 50 gives phi = 50 - sqrt(2502), about -0.019996,
        // close to -atan(0.02).
        if (std::fabs(r) < 0.001) {
            phi = -r;
        } else if (!(std::fabs(r) < 0.025015635)) {  // NaN too
            refuse(__LINE__, "Camera motion compensation is too big",
                   "Try to use a tripod or hold your camera more steadily");
        } else {
            const double g = 1 / r;
            phi = g > 0 ? g - std::sqrt(g * g + 2) : g + std::sqrt(g * g + 2);
        }
        angle = float(phi);
        const double c = std::cos(double(angle));
        const double s = std::sin(double(angle));
        // The translation makes the mean residual zero for the chosen angle.
        tx = float((SA - c * Sa - s * Sb) / n);
        ty = float((SB + s * Sa - c * Sb) / n);
    }
};

}  // namespace

// The progress shared by the points: each point's child adds what it did
// to the running total and reports it, one child at a time.
struct _optimal_shift_calculator::_shared_progress {
    _shared_progress(_task_controller& c, int points) : ctl(c), n(points) {}
    _task_controller& ctl;
    int n;
    float total = 0.f;
    std::mutex mutex;
};

class _optimal_shift_calculator::_multicontroller_child : public _task_controller {
public:
    explicit _multicontroller_child(_shared_progress* shared) : m_shared(shared) {}
    // Each child reports its own progress in [0, 1]. Only the increase since its last report,
    // divided by the number of points, goes to the total. Example with 4 points: 0 to 0.5 adds
    // 0.125.
    void report_progress(float p) override {
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->total += (p - m_last) / float(m_shared->n);
            m_shared->ctl.report_progress(m_shared->total);
        }
        // m_last belongs to this child alone, so it is updated outside the lock.
        m_last = p;
    }

private:
    _shared_progress* m_shared;
    float m_last = 0.f;
};

// ---- The motion ----------------------------------------------------------

_plane_motion_shift_rotate::_plane_motion_shift_rotate(const _bitmap_image_common<float>& Hi,
                                                       const _bitmap_image_common<float>& Lo,
                                                       float low, float high, _task_controller& ctl,
                                                       float lo_scale)
    : m_width(Hi.get_meta().get_width()), m_height(Hi.get_meta().get_height()) {
    // The two frames must have equal sizes.
    if (m_width != Lo.get_meta().get_width())
        brxthrowif_impl<_brxerror_logic>(kSource, __LINE__,
                                         "Assertion 'm_width == Lo.get_width()'");
    if (m_height != Lo.get_meta().get_height())
        brxthrowif_impl<_brxerror_logic>(kSource, __LINE__,
                                         "Assertion 'm_height == Lo.get_height()'");

    // Masks of the mid-tones, thresholds from Lo's largest sample.
    const float M = largest_scaled_sample(Lo, lo_scale);
    const float lo = low * M;
    const float hi = high * M;
    _raster_channel<float> A(m_width, m_height, _raster_channel<float>::_uninitialized{});
    _raster_channel<float> B(m_width, m_height, _raster_channel<float>::_uninitialized{});
    make_mask(Hi, 1.f, lo, hi, A);
    make_mask(Lo, lo_scale, lo, hi, B);

    // Reduced to about a million samples.
    const int scale = int(std::ceil(std::sqrt(float(m_width) * float(m_height) / 1000000.f)));
    const _packed_channel PA(A, scale);
    const _packed_channel PB(B, scale);

    // Points are taken in Lo's packed mask and matched against Hi's.
    const std::list<std::pair<int, int>> points = points_of_interest(PB);
    if (points.size() < 2) too_few_points(__LINE__);

    std::list<_point_shift> coarse;
    for (const auto& [X, Y] : points) {
        int dx = 0, dy = 0;
        // Each coarse shift lies within +-7 packed samples.
        const float error = optimal_shift_15x15(PA, PB, X, Y, dx, dy);
        coarse.emplace_back(float(X), float(Y), float(dx), float(dy), error);
    }
    float phi_c = 0.f, sx_c = 0.f, sy_c = 0.f;
    // This first fit is in packed coordinates; optimal_shift_original multiplies the shift by
    // scale.
    solve_coarse_motion(coarse, phi_c, sx_c, sy_c);

    // Each slot is preallocated with error FLT_MAX, so parallel bodies only write their own index
    // and never resize the vector.
    std::vector<_point_shift> fine(coarse.size(), _point_shift(-1.f, -1.f, 0.f, 0.f, FLT_MAX));
    {
        _optimal_shift_calculator::_shared_progress progress(ctl, int(coarse.size()));
        const _optimal_shift_calculator body(coarse, A, B, sx_c, sy_c, phi_c, scale, &fine,
                                             &progress);
        // A grain of 1 lets every point run as a separate task.
        threads::parallel_for_limits(tbb::blocked_range<unsigned long>(0, coarse.size(), 1), body);
    }
    // A point whose patch found no match inside Lo has no shift to give.
    std::erase_if(fine, [](const _point_shift& p) { return !(p[4] < FLT_MAX); });

    // Each call refits and drops outliers, stopping when none is dropped or 4 or fewer remain.
    // Since a call removes fewer than a fifth of the points, this loop leaves at least 5 when it
    // acts, and the check below can fire only through the erase above.
    while (optimize_POIs(fine)) {
    }
    if (fine.size() < 2) too_few_points(__LINE__);
    float phi = 0.f;
    // The final angle and shift are in full-resolution pixels.
    solve_plane_motion(fine.begin(), fine.end(), phi, m_tx, m_ty);
    m_cos = std::cos(phi);
    m_sin = std::sin(phi);
    std::cout << "\tshift = ( " << m_tx << ", " << m_ty << " ),\tphi = " << phi * 180.f / 3.141592f
              << std::endl;
}

// Only the float form of the mapping exists; this one always throws.
void _plane_motion_shift_rotate::prototype(int, int, int&, int&) const {
    brxthrowif_impl<_brxerror_not_implemented>(
        kSource, __LINE__,
        "Integer prototype function for shift/rotate camera motion compensation will never be "
        "implemented");
}

// Subtracting the shift, then rotating by phi, is the exact inverse of the fitted map a' = c a + s
// b + tx, b' = -s a + c b + ty.
void _plane_motion_shift_rotate::prototype(int x, int y, float& xs, float& ys) const {
    const float u = float(x) - m_tx;
    const float v = float(y) - m_ty;
    xs = m_cos * u - m_sin * v;
    ys = m_sin * u + m_cos * v;
}

void _plane_motion_shift_rotate::update_bbox(int& x0, int& y0, int& x1, int& y1) const {
    const float right = float(m_width - 1);
    const float bottom = float(m_height - 1);
    const auto hx = [&](float u, float v) { return m_cos * u + m_sin * v + m_tx; };
    const auto hy = [&](float u, float v) { return -m_sin * u + m_cos * v + m_ty; };
    // hx and hy are the forward map. Each bound moves inward to the worse of the two mapped
    // corners on its edge, so the box can only shrink.
    x0 = std::max(x0, int(std::ceil(std::max(hx(0.f, 0.f), hx(0.f, bottom)))));
    y0 = std::max(y0, int(std::ceil(std::max(hy(0.f, 0.f), hy(right, 0.f)))));
    x1 = std::min(x1, int(std::floor(std::min(hx(right, 0.f), hx(right, bottom)))));
    y1 = std::min(y1, int(std::floor(std::min(hy(0.f, bottom), hy(right, bottom)))));
}

// ---- Block matching on the packed masks ----------------------------------

float shift_error_15x15(const _raster_channel<float>& A, const _raster_channel<float>& packedLo,
                        int x, int y, int dx, int dy) {
    const int width = A.width();
    const int height = A.height();
    VOV_ASSERT(width == packedLo.width());
    VOV_ASSERT(height == packedLo.height());
    float sum = 0.f;
    int count = 0;
    // Sample pairs with either end outside the channel are skipped, not counted.
    for (int j = -7; j <= 7; ++j) {
        const int yb = y + j;
        const int ya = yb + dy;
        if (yb < 0 || yb >= height || ya < 0 || ya >= height) continue;
        const float* b = packedLo.data() + std::ptrdiff_t(yb) * width;
        const float* a = A.data() + std::ptrdiff_t(ya) * width;
        for (int i = -7; i <= 7; ++i) {
            const int xb = x + i;
            const int xa = xb + dx;
            if (xb < 0 || xb >= width || xa < 0 || xa >= width) continue;
            sum += std::fabs(b[xb] - a[xa]);
            ++count;
        }
    }
    // Returns 0 when no pair lies inside both channels.
    return count ? sum / float(count) : 0.f;
}

float optimal_shift_15x15(const _raster_channel<float>& A, const _raster_channel<float>& B, int x,
                          int y, int& dx, int& dy) {
    dx = 0;
    dy = 0;
    // Starts at zero shift; strict < keeps zero shift or the earliest in row order on ties. That
    // is 225 shifts of up to 225 pairs each.
    float best = shift_error_15x15(A, B, x, y, 0, 0);
    for (int j = -7; j <= 7; ++j)
        for (int i = -7; i <= 7; ++i) {
            const float e = shift_error_15x15(A, B, x, y, i, j);
            if (e < best) {
                best = e;
                dx = i;
                dy = j;
            }
        }
    return best;
}

// ---- Refinement and fitting ----------------------------------------------

_point_shift optimal_shift_original(const _raster_channel<float>& A,
                                    const _raster_channel<float>& B, float angle, float sx,
                                    float sy, const _point_shift& point, int scale,
                                    _task_controller& ctl) {
    // Packed positions go to full resolution, rounded half up.
    const float X = std::floor(float(scale) * point[0] + 0.5f);
    const float Y = std::floor(float(scale) * point[1] + 0.5f);
    sx *= float(scale);
    sy *= float(scale);
    const std::unique_ptr<_raster_channel<float>> reference(
        interpolate_image_part(A, X, Y, 0.f, 0.f, 0.f, kPatchRadius));
    // If the reference reaches outside A, every candidate deviation is infinity and the point
    // keeps error FLT_MAX, so it is erased later.
    const bool inside = std::none_of(reference->data(), reference->data() + reference->size(),
                                     [](float v) { return v == -FLT_MAX; });
    const _candidate_grid grid(B, X, Y, sx, sy, std::cos(angle), std::sin(angle), scale);
    // 8 scale + 1 candidates per axis, half a pixel apart, covering +-2 scale pixels around the
    // coarse shift; scale 2 gives 17 x 17 candidates over +-4 pixels.
    const int steps = 8 * scale + 1;
    const int centre = 4 * scale;
    const auto deviation = [&](int k, int l) {
        return inside ? grid.deviation(k, l, *reference) : INFINITY;
    };

    // The coarse shift itself is tried first. Strict < in the loop keeps it on ties. With no
    // finite deviation, the shift is reported as 0 with error FLT_MAX.
    float best = deviation(centre, centre);
    float bu = sx, bv = sy;
    if (!(best < FLT_MAX)) {
        best = FLT_MAX;
        bu = 0.f;
        bv = 0.f;
    }
    // One tick per row of candidates.
    _task_controller_tickable ticks(ctl, steps);
    for (int l = 0; l < steps; ++l) {
        ticks.tick();
        const float v = sy + 0.5f * float(l - centre);
        for (int k = 0; k < steps; ++k) {
            const float d = deviation(k, l);
            if (d < best) {
                best = d;
                bu = sx + 0.5f * float(k - centre);
                bv = v;
            }
        }
    }
    // Row first: (Y, X, shift x, shift y, error).
    return _point_shift(Y, X, bu, bv, best);
}

float average_deviation(const _raster_channel<float>& a, const _raster_channel<float>& sample) {
    const int width = a.width();
    const int height = a.height();
    VOV_ASSERT(width == sample.width());
    VOV_ASSERT(height == sample.height());
    // The product is an int; the assertion refuses empty channels.
    const int length = width * height;
    VOV_ASSERT(length > 0);
    float sums[8] = {};
    for (int y = 0; y < height; ++y)
        add_abs_differences(sample.row_begin(y), a.row_begin(y), width, sums);
    return total(sums) / float(length);
}

template <class It>
void solve_plane_motion(It first, It last, float& angle, float& tx, float& ty) {
    _fit_sums sums;
    for (It it = first; it != last; ++it) {
        const _point_shift& p = *it;
        // Fine points are stored row first, so a is p[1] (x) and b is p[0] (y).
        sums.add(p[1], p[0], double(p[1]) + p[2], double(p[0]) + p[3]);
    }
    sums.solve(angle, tx, ty);
}

// The template is defined only in this file, so other files can use just these four iterator
// types.
template void solve_plane_motion(std::list<_point_shift>::iterator,
                                 std::list<_point_shift>::iterator, float&, float&, float&);
template void solve_plane_motion(std::list<_point_shift>::const_iterator,
                                 std::list<_point_shift>::const_iterator, float&, float&, float&);
template void solve_plane_motion(std::vector<_point_shift>::iterator,
                                 std::vector<_point_shift>::iterator, float&, float&, float&);
template void solve_plane_motion(std::vector<_point_shift>::const_iterator,
                                 std::vector<_point_shift>::const_iterator, float&, float&, float&);

void solve_coarse_motion(const std::list<_point_shift>& coarse, float& angle, float& tx,
                         float& ty) {
    // (X, Y) moves to (X + dx, Y + dy): each coordinate with its own shift.
    _fit_sums sums;
    // Coarse points store x first, unlike the fine ones.
    for (const _point_shift& p : coarse)
        sums.add(p[0], p[1], double(p[0]) + p[2], double(p[1]) + p[3]);
    sums.solve(angle, tx, ty);
}

bool optimize_POIs(std::vector<_point_shift>& points) {
    // With 4 or fewer points nothing is dropped and the caller's loop ends.
    if (points.size() <= 4) return false;
    float phi = 0.f, tx = 0.f, ty = 0.f;
    solve_plane_motion(points.begin(), points.end(), phi, tx, ty);
    const double c = std::cos(double(phi));
    const double s = std::sin(double(phi));
    std::vector<double> residual(points.size());
    double mean = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double a = points[i][1], b = points[i][0];
        const double a2 = a + points[i][2], b2 = b + points[i][3];
        // Residual of point i under the current fit, matching the form solved in _fit_sums.
        const double ex = c * a + s * b + tx - a2;
        const double ey = -s * a + c * b + ty - b2;
        residual[i] = ex * ex + ey * ey;
        mean += residual[i];
    }
    mean /= double(points.size());
    bool dropped = false;
    // Scanned backwards so erasing keeps the lower indices valid. Example: residuals 1, 1, 1, 1,
    // 1, 40 have a mean of 7.5, and only 40 exceeds 37.5.
    for (std::size_t i = points.size(); i-- > 0;)
        if (residual[i] > 5 * mean) {
            points.erase(points.begin() + std::ptrdiff_t(i));
            dropped = true;
        }
    return dropped;
}

// ---- The parallel refinement ---------------------------------------------

_optimal_shift_calculator::_optimal_shift_calculator(const std::list<_point_shift>& coarse,
                                                     const _raster_channel<float>& A,
                                                     const _raster_channel<float>& B, float sx,
                                                     float sy, float angle, int scale,
                                                     std::vector<_point_shift>* fine,
                                                     _shared_progress* progress)
    : m_coarse(coarse), m_A(A), m_B(B), m_sx(sx), m_sy(sy), m_angle(angle), m_scale(scale),
      m_fine(fine), m_progress(progress) {}

void _optimal_shift_calculator::refine(std::size_t i) const {
    const _point_shift& point = *std::next(m_coarse.begin(), std::ptrdiff_t(i));
    _multicontroller_child child(m_progress);
    const _point_shift r =
        optimal_shift_original(m_A, m_B, m_angle, m_sx, m_sy, point, m_scale, child);
    // The stored offsets make X + [2] and Y + [3] the point under the coarse rotation plus the
    // refined shift, the form solve_plane_motion expects.
    const float c = std::cos(m_angle);
    const float s = std::sin(m_angle);
    (*m_fine)[i] = _point_shift(r[0], r[1], r[1] * c + r[0] * s + r[2] - r[1],
                                r[0] * c - r[1] * s + r[3] - r[0], r[4]);
}

}  // namespace vov::hdri
