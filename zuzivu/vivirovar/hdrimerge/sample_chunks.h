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

// The number of chunks of n samples (at least 1); chunk c starts at sample
// c x kChunkSamples.
inline std::int64_t sample_chunk_count(std::int64_t n) {
    return std::max<std::int64_t>(1, (n + kChunkSamples - 1) / kChunkSamples);
}

// Runs f(begin, end) over the samples [0, n), chunk by chunk.
template <class F>
void for_sample_chunks(std::int64_t n, const F& f) {
    const std::int64_t chunks = sample_chunk_count(n);
    threads::parallel_for_limits(tbb::blocked_range<std::int64_t>(0, chunks, 1),
                                 [&](const tbb::blocked_range<std::int64_t>& range) {
                                     for (std::int64_t c = range.begin(); c != range.end(); ++c)
                                         f(c * kChunkSamples, std::min(n, (c + 1) * kChunkSamples));
                                 });
}

}  // namespace vov::hdri
