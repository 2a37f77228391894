#include "vivirovar/utils/block_passes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

namespace vov::utils {

namespace {

constexpr std::size_t kChunk = std::size_t(1) << 20;
// The pieces of a fault-in: transparent huge pages, so that no two threads
// fault the same one.
constexpr std::uintptr_t kFaultChunk = std::uintptr_t(2) << 20;

// pass(from, to) over [0, bytes) in chunks of `chunk` bytes on the thread
// pool. The caller may be a task of an outer parallel loop (a row that
// takes a fresh block from the pool): while it waits here, its thread takes
// only these chunks, never another task of that loop, which could find the
// thread's per-thread state half-way through the waiting task's use.
template <class Pass>
void in_chunks(std::size_t bytes, std::size_t chunk, const Pass& pass) {
    const std::size_t chunks = (bytes + chunk - 1) / chunk;
    tbb::task_group_context context(tbb::task_group_context::isolated);
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, chunks),
            [&pass, bytes, chunk](const tbb::blocked_range<std::size_t>& r) {
                pass(r.begin() * chunk, std::min(bytes, r.end() * chunk));
            },
            context);
    });
}

}  // namespace

void clear_block(void* block, std::size_t bytes) {
    auto* p = static_cast<unsigned char*>(block);
    if (bytes < G_PARALLEL_BLOCK_BYTES) {
        std::memset(p, 0, bytes);
        return;
    }
    in_chunks(bytes, kChunk, [p](std::size_t from, std::size_t to) { std::memset(p + from, 0, to - from); });
}

void copy_block(void* dst, const void* src, std::size_t bytes) {
    auto* d = static_cast<unsigned char*>(dst);
    const auto* s = static_cast<const unsigned char*>(src);
    if (bytes < G_PARALLEL_BLOCK_BYTES) {
        std::memcpy(d, s, bytes);
        return;
    }
    in_chunks(bytes, kChunk, [d, s](std::size_t from, std::size_t to) {
        std::memcpy(d + from, s + from, to - from);
    });
}

void fault_in_block(void* block, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
    if (bytes < G_PARALLEL_BLOCK_BYTES) return;
    static const std::uintptr_t page = [] {
        const long size = sysconf(_SC_PAGESIZE);
        return size > 0 ? std::uintptr_t(size) : std::uintptr_t(4096);
    }();
    // The whole pages inside the block, in pieces on huge page boundaries.
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (at + page - 1) & ~(page - 1);
    const std::uintptr_t end = (at + bytes) & ~(page - 1);
    const std::uintptr_t base = begin & ~(kFaultChunk - 1);
    try {
        in_chunks(end - base, kFaultChunk, [begin, base](std::size_t from, std::size_t to) {
            const std::uintptr_t first = std::max(begin, base + from);
            // Only a head start: pages the kernel does not fault in now
            // (short of memory) fault when written.
            (void)::madvise(reinterpret_cast<void*>(first), base + to - first, MADV_POPULATE_WRITE);
        });
    } catch (...) {
        // The same head start given up: the pages fault when written.
    }
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace vov::utils
