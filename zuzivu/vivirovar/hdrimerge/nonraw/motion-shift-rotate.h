#pragma once
// Shift-and-rotate alignment of two frames of a bitmap merge.
//
// The motion is estimated from the darker frame of a merge step (Hi, the
// reference) and the brighter one at Hi's exposure (Lo):
//
//   _plane_motion_shift_rotate motion(dark, bright, 0.1f, 0.3f, ctl);
//   motion_implementation(red_plane_of_bright, ctl, motion);   // onto dark
//
// It maps a pixel p of Hi to R(phi)(p - t) in Lo, a rotation about Lo's
// top-left pixel after a shift. The estimation works on soft masks of the
// mid-tones (0 below low x M, 1 above high x M, linear between, M the
// largest sample of Lo): both masks are reduced by block means to about a
// million samples; points of interest are the isolated diagonal details of
// Lo's reduced mask, at most one per cell of an 8 x 8 grid over the central
// four fifths; each point's shift is found by a 15 x 15 block search on the
// reduced masks and a first motion fitted to them. Every point is then
// refined at full resolution in parallel (half-pixel steps over +-2 packing
// factors around the first motion, 65 x 65 patches compared after the first
// rotation), points that do not follow the common motion are dropped, and
// the motion is fitted to the rest by least squares.
//
// Errors (the merge then takes the pair unaligned): frames of different
// sizes; frames of 1,000,000 pixels or fewer ("Assertion 'scale > 1'"):
// they are never aligned; fewer than two points of interest, before or after
// dropping outliers ("Need at least 2 points of interest to calculate shift
// & rotation in order to merge images"); a rotation too large for the fit,
// or no fit ("Camera motion compensation is too big"); cancellation.
// Progress comes from the refinement, each point owning an equal share.
// The result does not depend on the number of threads.

#include <list>
#include <vector>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/hdrimerge/nonraw/motion-transform.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::hdri {

// Five floats whose meaning depends on the list that holds them:
//   coarse list   X, Y (point in the reduced masks), dx, dy (block shift),
//                 error;
//   fine list     Y, X (point at full resolution), x displacement,
//                 y displacement, deviation;
//   fitting       p1, p0 a position, (p1 + p2, p0 + p3) where it moves to;
//                 p4 unused. The fine list is in this layout already.
struct _point_shift {
    _point_shift(float p0, float p1, float p2, float p3, float p4) : p{p0, p1, p2, p3, p4} {}
    float operator[](int i) const { return p[i]; }
    float p[5];
};

class _plane_motion_shift_rotate : public _plane_motion_base {
public:
    // Estimates the motion that brings Lo onto Hi (see the header comment).
    // Lo's samples count lo_scale times (the merge passes its exposure
    // correction instead of scaling the frame). low and high are the
    // merge step's thresholds.
    _plane_motion_shift_rotate(const image::_bitmap_image_common<float>& Hi,
                               const image::_bitmap_image_common<float>& Lo, float low, float high,
                               _task_controller& ctl, float lo_scale = 1.f);

    // Always _brxerror_not_implemented: the motion has no integer form.
    void prototype(int x, int y, int& xs, int& ys) const override;
    // (xs, ys) = R(phi)((x, y) - t).
    void prototype(int x, int y, float& xs, float& ys) const override;
    // Narrows the rectangle to the part of Hi onto which Lo's corners map.
    void update_bbox(int& x0, int& y0, int& x1, int& y1) const override;

    float tx() const { return m_tx; }
    float ty() const { return m_ty; }
    float cos_phi() const { return m_cos; }
    float sin_phi() const { return m_sin; }

private:
    int m_width = 0;
    int m_height = 0;
    float m_tx = 0.f;
    float m_ty = 0.f;
    float m_cos = 1.f;
    float m_sin = 0.f;
};

// 0 below 0.1, else 1 (0.1 itself and NaN give 1).
struct _fabshh_binarization {
    float operator()(float v) const { return v < 0.1f ? 0.f : 1.f; }
};

// The mean of |B(x + i, y + j) - A(x + i + dx, y + j + dy)| over i, j in
// -7..7, counting only pairs with both positions inside; 0 when none is.
// The planes must be of one size (_brxerror_logic).
float shift_error_15x15(const image::_raster_channel<float>& A,
                        const image::_raster_channel<float>& B, int x, int y, int dx, int dy);

// The block shift of smallest error over dx, dy in -7..7 (a tie keeps the
// earlier shift, and (0, 0) wins every tie); returns its error.
float optimal_shift_15x15(const image::_raster_channel<float>& A,
                          const image::_raster_channel<float>& B, int x, int y, int& dx, int& dy);

// Refines one coarse point (X, Y, ...) at full resolution: the point is
// (X, Y) times scale, the coarse shift (sx, sy) times scale; A's 65 x 65
// patch around it is compared (mean absolute difference) with B sampled at
// R(angle)(p - (u, v)) for u, v over the coarse shift +-2 scale in steps of
// 0.5, v by rows, one tick of ctl per row (8 scale + 1). Only a strictly
// smaller deviation replaces the best, which starts at the coarse shift;
// patches reaching outside a plane do not count, and when the coarse shift's
// patch does, the search starts from shift (0, 0) and deviation FLT_MAX.
// Returns (Y, X, u, v, deviation).
_point_shift optimal_shift_original(const image::_raster_channel<float>& A,
                                    const image::_raster_channel<float>& B, float angle, float sx,
                                    float sy, const _point_shift& point, int scale,
                                    _task_controller& ctl);

// The mean absolute difference of two planes of one size (_brxerror_logic
// for unequal or empty planes).
float average_deviation(const image::_raster_channel<float>& a,
                        const image::_raster_channel<float>& sample);

// The least-squares rotation and shift that carry the points (fitting
// layout) to their displaced positions: (a', b') = R(-angle)(a, b) + t.
// _brxerror_runtime "Camera motion compensation is too big" when the
// rotation is too large (|tan| of about 0.025 or more) or undefined (fewer
// than two points).
template <class It>
void solve_plane_motion(It first, It last, float& angle, float& tx, float& ty);

// The same over a coarse list, each point's (X, Y) meeting its own (dx, dy).
void solve_coarse_motion(const std::list<_point_shift>& coarse, float& angle, float& tx, float& ty);

// With more than four points, fits the motion and drops every point whose
// squared residual exceeds five times the mean; true when any was dropped.
bool optimize_POIs(std::vector<_point_shift>& points);

// The parallel refinement's loop body: refines the coarse points of its
// index range into their fine entries (see optimal_shift_original), each
// point's progress one n-th of ctl's range.
class _optimal_shift_calculator {
public:
    class _multicontroller_child;
    struct _shared_progress;

    _optimal_shift_calculator(const std::list<_point_shift>& coarse,
                              const image::_raster_channel<float>& A,
                              const image::_raster_channel<float>& B, float sx, float sy,
                              float angle, int scale, std::vector<_point_shift>* fine,
                              _shared_progress* progress);

    template <class Range>
    void operator()(const Range& range) const {
        for (auto i = range.begin(); i != range.end(); ++i) refine(std::size_t(i));
    }

private:
    void refine(std::size_t i) const;

    const std::list<_point_shift>& m_coarse;
    const image::_raster_channel<float>& m_A;
    const image::_raster_channel<float>& m_B;
    float m_sx, m_sy, m_angle;
    int m_scale;
    std::vector<_point_shift>* m_fine;
    _shared_progress* m_progress;
};

}  // namespace vov::hdri
