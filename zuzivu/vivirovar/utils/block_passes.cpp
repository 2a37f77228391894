#include "vivirovar/utils/block_passes.h"

#include <algorithm>
#include <cstring>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

namespace vov::utils {

namespace {

constexpr std::size_t kChunk = std::size_t(1) << 20;

// pass(from, to) over [0, bytes) in chunks on the thread pool.
template <class Pass>
void in_chunks(std::size_t bytes, const Pass& pass) {
    const std::size_t chunks = (bytes + kChunk - 1) / kChunk;
    tbb::task_group_context context(tbb::task_group_context::isolated);
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, chunks),
        [&pass, bytes](const tbb::blocked_range<std::size_t>& r) {
            pass(r.begin() * kChunk, std::min(bytes, r.end() * kChunk));
        },
        context);
}

}  // namespace

void clear_block(void* block, std::size_t bytes) {
    auto* p = static_cast<unsigned char*>(block);
    if (bytes < G_PARALLEL_BLOCK_BYTES) {
        std::memset(p, 0, bytes);
        return;
    }
    in_chunks(bytes, [p](std::size_t from, std::size_t to) { std::memset(p + from, 0, to - from); });
}

void copy_block(void* dst, const void* src, std::size_t bytes) {
    auto* d = static_cast<unsigned char*>(dst);
    const auto* s = static_cast<const unsigned char*>(src);
    if (bytes < G_PARALLEL_BLOCK_BYTES) {
        std::memcpy(d, s, bytes);
        return;
    }
    in_chunks(bytes, [d, s](std::size_t from, std::size_t to) {
        std::memcpy(d + from, s + from, to - from);
    });
}

}  // namespace vov::utils
