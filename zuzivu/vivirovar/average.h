#pragma once
// Averaging filters over one float plane.
//
// Each filter is a raster channel whose constructor computes the filtered
// plane, of the source's width and height:
//
//   _gauss_average          Gaussian blur. Radii above 5 pixels run on a grid
//                           reduced by t = floor(radius / 5) and are
//                           interpolated back bilinearly.
//   _advanced_average       edge-aware average: a neighbour's weight is a
//                           spatial Gaussian times exp(-(difference/sigma)^2)
//                           (tabulated), so neighbours 2.146 sigma or more
//                           away from the centre value count for nothing.
//   _fast_advanced_average  the edge-aware average on a grid reduced above
//                           gridradius, interpolated back where a pixel is
//                           close to its local mean (closer than
//                           maskthreshold) and evaluated exactly elsewhere.
//
// Edge-aware windows of a thousand samples and more are not summed sample by
// sample: their sums come from a coarse grid of positions and centre values
// (cells of about a fifth of the radius, eight levels per sigma), so their
// cost per pixel does not grow with the radius. Such results stay within a
// hundredth of sigma or so of the full window's (a few thousandths on
// average); smaller windows are summed in full.
//
//   vov::image::_gauss_average blurred(plane, ctl, 10.f);
//   float v = blurred.row_begin(y)[x];
//
// An optional mask of the source's size blends per pixel: m <= 0 leaves the
// pixel out (the Gaussian keeps the source value, the edge-aware filters
// give 0), otherwise the result is (1 - m) * source + m * average.
//
// Every pass runs row-parallel on the library's pool and reports one tick of
// progress per row on ctl; a cancelling controller unwinds the constructor,
// which frees everything it made. A negative or NaN radius throws
// "Assertion 'radius >= 0.f'"; an infinite radius, a non-positive grid
// radius or a mask of another size are assertions too. A radius whose
// kernel would reach further than G_MAX_KERNEL_REACH pixels on the plane it
// runs on (the reduced one of the Gaussian and the fast average) is refused
// with _brxerror_bad_argument "Averaging radius too large" before the kernel
// is made: about 30000 pixels for the edge-aware average, far more on a grid.
// Arithmetic is single precision.

#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::image {

// The furthest a kernel reaches: its weights run from -G_MAX_KERNEL_REACH to
// G_MAX_KERNEL_REACH pixels. (The edge-aware grid squares its cell size,
// about a fifth of the reach, in int.)
inline constexpr int G_MAX_KERNEL_REACH = 1 << 16;

class _gauss_average : public _raster_channel<float> {
public:
    _gauss_average(const _raster_channel<float>& source, _task_controller& ctl, float radius);
    _gauss_average(const _raster_channel<float>& source, _task_controller& ctl, float radius,
                   const _raster_channel<float>& mask);
};

// The smallest normal, finite value (above FLT_MIN, below FLT_MAX) of the
// Gaussian average of source at radius, +inf when it has none: the value a
// scan of _gauss_average(source, ctl, radius) finds, with the same progress
// reports, without the full-size average ever being stored.
float smallest_gauss_average(const _raster_channel<float>& source, _task_controller& ctl,
                             float radius);

class _advanced_average : public _raster_channel<float> {
public:
    _advanced_average(const _raster_channel<float>& source, _task_controller& ctl, float radius,
                      float sigma);
    _advanced_average(const _raster_channel<float>& source, _task_controller& ctl, float radius,
                      float sigma, const _raster_channel<float>& mask);
};

class _fast_advanced_average : public _raster_channel<float> {
public:
    _fast_advanced_average(const _raster_channel<float>& source, _task_controller& ctl,
                           float radius, float sigma, float maskthreshold, float gridradius);
    _fast_advanced_average(const _raster_channel<float>& source, _task_controller& ctl,
                           float radius, float sigma, float maskthreshold, float gridradius,
                           const _raster_channel<float>& mask);
};

}  // namespace vov::image
