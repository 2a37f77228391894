#pragma once
// The memory of large automatic buffers: whole 2 MiB-aligned mappings on
// transparent huge pages (mappings of their own pages below 2 MiB), kept
// after release for the next buffer of the same size.
//
// Image planes of one size come and go in every operation; mapping each one
// afresh costs a page fault and the kernel's clearing of every page, and a
// block that does not start on a 2 MiB boundary leaves its ends on 4 KiB
// pages. The pool hands out blocks of 2 MiB or more that start on a 2 MiB
// boundary, rounds their size up to whole 2 MiB units, rounds smaller blocks
// up to whole G_POOL_SMALL_UNIT units on ordinary pages, and keeps released
// blocks for reuse:
//
//   void* p = _block_pool::instance().allocate(bytes, false);
//   ...
//   _block_pool::instance().release(p, bytes);     // same byte count
//
// Where a program has installed a buffer source (buffer_source.h), the
// automatic buffers ask for blocks of the source's memory instead of the
// system's mappings: the pool keeps and reuses them alike, and gives them
// back to the source. A source's large blocks start on a cache line
// (G_SOURCE_LARGE_ALIGNMENT), not on G_POOL_ALIGNMENT: a source that aligns
// by padding would spend up to 2 MiB more on each.
//
// Kept blocks are bounded (a quarter of the memory, at most 4 GiB, by
// default), and given back to the system when the limit would be passed
// (oldest first), when they were not used for G_POOL_IDLE_SECONDS (checked
// at every pool call), when the system runs short of available memory (read
// at most every G_POOL_PRESSURE_SECONDS), when
// a new mapping fails (then the mapping is tried once more), and when the
// process ends. All calls are thread-safe.
//
// A block asked for zeroed is zero: a fresh mapping is, a reused one and a
// source's are cleared (on the thread pool when they are large). The pages
// of a large fresh block are faulted in on the thread pool before it is
// handed out (utils::fault_in_block); a large block of a source is advised
// for huge pages.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vov::utils {

struct _buffer_source;

// The boundary large blocks of the system's mappings start on, and the unit
// of the sizes of every large block.
constexpr std::size_t G_POOL_ALIGNMENT = std::size_t(2) << 20;
// The boundary large blocks of a buffer source start on: a cache line, so
// that the chunks of a plane shared out on the thread pool share none.
constexpr std::size_t G_SOURCE_LARGE_ALIGNMENT = 64;
// The unit of the sizes of blocks below G_POOL_ALIGNMENT (a multiple of
// every page size).
constexpr std::size_t G_POOL_SMALL_UNIT = std::size_t(64) << 10;
// Kept blocks unused for this long are given back.
constexpr double G_POOL_IDLE_SECONDS = 30.0;
// How long a reading of the system's available memory stands.
constexpr double G_POOL_PRESSURE_SECONDS = 0.1;

class _block_pool {
public:
    // The process's pool.
    static _block_pool& instance();

    // A block of at least bytes bytes of the source's memory (null: the
    // system's mappings), starting on a G_POOL_ALIGNMENT boundary (a
    // source's: G_SOURCE_LARGE_ALIGNMENT) when bytes is G_POOL_ALIGNMENT or
    // more; std::bad_alloc when none can be had.
    void* allocate(std::size_t bytes, bool zeroed, const _buffer_source* source = nullptr);
    // Takes back a block from allocate() with the byte count and the source
    // it was asked with.
    void release(void* block, std::size_t bytes,
                 const _buffer_source* source = nullptr) noexcept;

    // Gives back every kept block.
    void trim() noexcept;
    // Gives back the oldest kept blocks until no more than `bytes` are
    // kept; the bound stays.
    void give_back_beyond(std::size_t bytes) noexcept;
    // Bytes kept for reuse, and their bound (0 keeps nothing).
    std::size_t kept_bytes() const;
    std::size_t limit() const;
    void set_limit(std::size_t bytes) noexcept;

    // Allocations served by a kept block and by a new mapping.
    std::uint64_t reused() const;
    std::uint64_t mapped() const;

    // Called when the process ends: gives everything back and keeps no
    // block from then on.
    void _close() noexcept;

private:
    _block_pool();

    struct _kept {
        void* block;
        std::size_t size;
        double since;  // seconds on the steady clock
        const _buffer_source* source;  // null: a mapping of the system's
    };

    // Whether the system is short of available memory, by the latest
    // reading not older than G_POOL_PRESSURE_SECONDS.
    bool under_pressure(double now) noexcept;
    void give_back_locked(std::size_t from, std::size_t to) noexcept;
    void give_back_beyond_locked(std::size_t bytes) noexcept;
    void drop_idle_locked(double now) noexcept;
    std::size_t kept_locked() const;

    mutable std::mutex m_mutex;
    std::vector<_kept> m_kept;  // oldest first
    std::size_t m_limit;
    std::uint64_t m_reused = 0;
    std::uint64_t m_mapped = 0;
    bool m_closed = false;
    std::atomic<double> m_pressure_read{-1.0};  // seconds on the steady clock
    std::atomic<bool> m_pressure{false};
};

}  // namespace vov::utils
