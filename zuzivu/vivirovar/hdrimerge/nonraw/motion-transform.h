#pragma once
// Plane motions and the resampling of colour planes through them.
//
// A motion maps a pixel of the reference (darker) frame to the position in
// the moved (brighter) frame whose value belongs there. motion_implementation
// replaces a plane by its image through a motion:
//
//   _plane_motion_none identity;
//   motion_implementation(red, ctl, identity);   // red stays as it is
//
// Each output sample is the inverse-distance mean of the up to four source
// neighbours of its prototype position that lie inside the plane (an exact
// hit takes the sample itself); positions with no neighbour inside become 0
// (motion_covers tells them apart). Rows run in parallel on the library's
// pool, one tick per row; the result does not depend on the thread count.
//
// The interpolators sample a plane, or the interleaved samples of a
// three-channel bitmap, at a real position by a Gaussian-weighted mean of
// the four neighbours: weight exp(-d^2) for a neighbour at distance d.
// Positions without all four neighbours give -FLT_MAX.

#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::hdri {

class _plane_motion_base {
public:
    virtual ~_plane_motion_base() = default;
    // The position in the moved frame whose value belongs at (x, y).
    virtual void prototype(int x, int y, int& xs, int& ys) const = 0;
    virtual void prototype(int x, int y, float& xs, float& ys) const = 0;
    // Narrows the rectangle to the part the moved frame still covers.
    virtual void update_bbox(int& x0, int& y0, int& x1, int& y1) const = 0;
};

// The identity: every position maps to itself.
class _plane_motion_none : public _plane_motion_base {
public:
    void prototype(int x, int y, int& xs, int& ys) const override;
    void prototype(int x, int y, float& xs, float& ys) const override;
    void update_bbox(int& x0, int& y0, int& x1, int& y1) const override;
};

// Replaces plane by its image through motion (see the header comment). The
// plane must be in memory. An empty plane is left as it is.
void motion_implementation(image::_raster_channel<float>& plane, _task_controller& ctl,
                           const _plane_motion_base& motion);

// Whether the moved frame, of width x height pixels, has data at (x, y):
// at least one neighbour of the prototype position lies inside it.
bool motion_covers(const _plane_motion_base& motion, int x, int y, int width, int height);

// The Gaussian mean of the four neighbours of (x, y); -FLT_MAX unless
// 0 <= x < width - 1 and 0 <= y < height - 1.
float interpolate_channel(const image::_raster_channel<float>& plane, float x, float y);

// The same on sample c of a three-channel bitmap; no bounds check.
float interpolate_bitmap_raster_channel(const image::_bitmap_image_common<float>& frame, float x,
                                        float y, int c);
// All three samples; -FLT_MAX each outside the range of interpolate_channel.
void interpolate_bitmap_raster(float& r, float& g, float& b,
                               const image::_bitmap_image_common<float>& frame, float x, float y);

// A new (2R + 1) x (2R + 1) plane (the caller owns it): sample (i, j), i and
// j from -R to R, is interpolate_channel at the position (u, v) = (x0 + i -
// sx, y0 + j - sy) rotated by angle about the plane's origin.
image::_raster_channel<float>* interpolate_image_part(const image::_raster_channel<float>& plane,
                                                     float x0, float y0, float angle, float sx,
                                                     float sy, int R);

// Diagnostics: saves the plane as the brightness of an internal image (B0
// 1, negative values as 0, neutral colour) through the output driver.
void log_channel(const image::_raster_channel<float>& plane, const std::wstring& file);

}  // namespace vov::hdri
