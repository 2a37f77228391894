#pragma once
// Statistics of a whole plane for the automatic tone mappings, taken in
// parallel with results that do not depend on the thread count: every row
// is reduced on its own, then the rows are combined in order. Sums are kept
// in double precision (a single-precision running sum over 24 megapixels
// drifts by tens of per cent).

#include <cstdint>

#include "zuzivu/channel.h"

namespace vov::transformation {

// The maximum as a serial scan finds it when it starts from the first
// sample and lets a later sample replace it only when greater: a sample
// that is not a number never wins, unless it is the first.
float plane_max(const image::_raster_channel<float>& plane);

struct _plane_summary {
    float min;    // from FLT_MAX down
    float max;    // from -FLT_MAX up
    double mean;  // sum / count, in double
};

// Minimum, maximum and mean over every sample (samples that are not a
// number leave min and max alone and make the mean not a number).
_plane_summary plane_summary(const image::_raster_channel<float>& plane);

}  // namespace vov::transformation
