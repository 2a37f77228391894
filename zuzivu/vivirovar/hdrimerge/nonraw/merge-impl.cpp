/*
 * Computes the largest scaled sample of a bitmap and builds block-mean planes, both on the thread
 * pool. Maxima are kept per chunk and combined at the end, and each output sample is summed by one
 * thread in a fixed order, so results do not depend on how the work is split.
 */
#include "vivirovar/hdrimerge/nonraw/merge-impl.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "vivirovar/hdrimerge/sample_chunks.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/nonraw/merge-impl";

int checked_scale(int scale) {
    // Runs inside the base-class initialiser, before any block is summed; returns scale unchanged.
    VOV_ASSERT(scale > 1);
    return scale;
}

}  // namespace

float largest_scaled_sample(const image::_bitmap_image_common<float>& img, float scale) {
    const float* data = img.get_raster().data();
    const std::int64_t n = img.get_raster().size();
    // One maximum per chunk, so that the result does not depend on the threads.
    std::vector<float> maxima(std::size_t(sample_chunk_count(n)), -std::numeric_limits<float>::infinity());
    for_sample_chunks(n, [&](std::int64_t begin, std::int64_t end) {
        // A chunk whose values are all NaN leaves -infinity in its slot.
        float m = -std::numeric_limits<float>::infinity();
        for (std::int64_t i = begin; i < end; ++i) {
            const float v = scale * data[i];
            m = v > m ? v : m;  // NaN never compares greater
        }
        // Each chunk writes only the slot its begin falls in, so no two threads write the same
        // entry.
        maxima[std::size_t(begin / kChunkSamples)] = m;
    });
    return *std::max_element(maxima.begin(), maxima.end());
}

_packed_channel::_packed_channel(const image::_raster_channel<float>& src, int scale)
    : image::_raster_channel<float>(src.width() / checked_scale(scale), src.height() / scale) {
    // Example: scale 4 gives norm 1/16, which turns each 4 x 4 sum into a mean.
    const float norm = 1.f / float(scale * scale);
    // Rows of blocks on the pool; each sample's sums keep their order.
    threads::parallel_for_rows(g_task_controller_dummy, height(), [&](int j) {
        float* out = row_begin(j);
        for (int i = 0; i < width(); ++i) {
            float sum = 0.f;
            // Each block row is summed on its own and then added, a fixed order that keeps the
            // float result the same on every run.
            for (int r = 0; r < scale; ++r) {
                // j * scale + r stays below the last full block's end, so leftover rows and
                // columns are never read.
                const float* in = src.row_begin(j * scale + r) + std::ptrdiff_t(i) * scale;
                float row_sum = 0.f;
                for (int k = 0; k < scale; ++k) row_sum += in[k];
                sum += row_sum;
            }
            out[i] = sum * norm;
        }
    });
}

}  // namespace vov::hdri
