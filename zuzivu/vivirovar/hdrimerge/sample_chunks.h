#pragma once
// Whole-raster passes of the HDR merge, in fixed chunks of samples on the
// library's pool:
//
//   for_sample_chunks(raster.size(), [&](std::int64_t begin, std::int64_t end) { ... });

#include <algorithm>
#include <cstdint>

#include <tbb/blocked_range.h>

#include "zuzivu/threads.h"

namespace vov::hdri {

// Samples per chunk.
constexpr std::int64_t kChunkSamples = std::int64_t(1) << 18;

// Runs f(begin, end) over the samples [0, n), chunk by chunk.
template <class F>
void for_sample_chunks(std::int64_t n, const F& f) {
    const std::int64_t chunks = std::max<std::int64_t>(1, (n + kChunkSamples - 1) / kChunkSamples);
    threads::parallel_for_limits(tbb::blocked_range<std::int64_t>(0, chunks, 1),
                                 [&](const tbb::blocked_range<std::int64_t>& range) {
                                     for (std::int64_t c = range.begin(); c != range.end(); ++c)
                                         f(c * kChunkSamples, std::min(n, (c + 1) * kChunkSamples));
                                 });
}

}  // namespace vov::hdri
