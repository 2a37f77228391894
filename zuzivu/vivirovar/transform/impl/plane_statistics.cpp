/*
 * Reduces each row of a float plane to its own summary in parallel, then combines the summaries
 * serially in row order, so results do not depend on how the pool splits rows. Both public
 * functions build on summarise_rows.
 */
#include "vivirovar/transform/impl/plane_statistics.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "zuzivu/threads.h"

namespace vov::transformation {

namespace {

struct _row_summary {
    float min = FLT_MAX;
    float max = -FLT_MAX;
    // Starts at minus infinity, not -FLT_MAX, so a row of -inf samples still reports -inf to
    // plane_max.
    float max_any = -std::numeric_limits<float>::infinity();
    double sum = 0.0;
};

// One summary per row, rows in parallel.
std::vector<_row_summary> summarise_rows(const image::_raster_channel<float>& plane) {
    const int w = plane.width(), h = plane.height();
    std::vector<_row_summary> rows(std::size_t(h > 0 ? h : 0));
    threads::parallel_for_limits(tbb::blocked_range<int>(0, h, 1), [&](const tbb::blocked_range<int>& r) {
        for (int y = r.begin(); y != r.end(); ++y) {
            const float* p = plane.row_begin(y);
            _row_summary s;
            for (int x = 0; x < w; ++x) {
                const float v = p[x];
                if (v < s.min) s.min = v;
                if (v > s.max) s.max = v;
                if (v > s.max_any) s.max_any = v;
                s.sum += double(v);
            }
            // Each task writes only its own rows' slots, so no locking is needed.
            rows[std::size_t(y)] = s;
        }
    });
    return rows;
}

}  // namespace

float plane_max(const image::_raster_channel<float>& plane) {
    // An empty plane has no maximum: NaN.
    if (plane.width() <= 0 || plane.height() <= 0) return std::numeric_limits<float>::quiet_NaN();
    const float first = plane.data()[0];
    // Comparisons with NaN are false, so a serial scan would keep a NaN first sample; it is
    // returned at once.
    if (std::isnan(first)) return first;
    float m = first;
    for (const auto& row : summarise_rows(plane))
        if (row.max_any > m) m = row.max_any;
    return m;
}

_plane_summary plane_summary(const image::_raster_channel<float>& plane) {
    _plane_summary out{FLT_MAX, -FLT_MAX, 0.0};
    double sum = 0.0;
    for (const auto& row : summarise_rows(plane)) {
        if (row.min < out.min) out.min = row.min;
        if (row.max > out.max) out.max = row.max;
        sum += row.sum;
    }
    const double count = double(plane.width()) * double(plane.height());
    // An empty plane yields mean 0, min FLT_MAX and max -FLT_MAX.
    out.mean = count > 0 ? sum / count : 0.0;
    return out;
}

}  // namespace vov::transformation
