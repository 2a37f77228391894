#include "vivirovar/utils/autobuf_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "vivirovar/utils/block_passes.h"
#include "vivirovar/utils/buffer_source.h"
#include "vivirovar/utils/system_memory.h"
#include "zuzivu/utils/autobuf.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VOV_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VOV_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VOV_POOL_POISON(p, n) ((void)(p), (void)(n))
#define VOV_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vov::utils {

namespace {

constexpr std::size_t kMaxDefaultLimit = std::size_t(4) << 30;
// Below this share of the memory available, released blocks go back at once.
constexpr std::size_t kPressureShare = 8;

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::size_t rounded(std::size_t bytes) {
    const std::size_t unit = bytes >= G_POOL_ALIGNMENT ? G_POOL_ALIGNMENT : G_POOL_SMALL_UNIT;
    const std::size_t units = (std::max<std::size_t>(bytes, 1) + unit - 1) / unit;
    if (units > (SIZE_MAX - unit) / unit) throw std::bad_alloc();
    return units * unit;
}

// A new mapping of size bytes (a multiple of G_POOL_ALIGNMENT) on a
// G_POOL_ALIGNMENT boundary, or of a smaller size on ordinary pages; null
// when none can be had.
void* map_aligned(std::size_t size) noexcept {
    if (size < G_POOL_ALIGNMENT) {
        void* block =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
    const std::size_t padded = size + G_POOL_ALIGNMENT;
    void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (begin + G_POOL_ALIGNMENT - 1) & ~(G_POOL_ALIGNMENT - 1);
    if (aligned > begin) ::munmap(raw, aligned - begin);
    const std::uintptr_t tail = aligned + size, end = begin + padded;
    if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: without transparent huge pages the block stays on
    // ordinary pages and is just as usable.
    (void)::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

// A new block of size bytes from the source, or a mapping of the system's
// without one; null when none can be had. A source is not asked for
// G_POOL_ALIGNMENT: one that aligns by padding would spend up to 2 MiB more
// on every block.
void* obtain(std::size_t size, const _buffer_source* source) noexcept {
    if (!source) return map_aligned(size);
    const bool large = size >= G_POOL_ALIGNMENT;
    void* block = source->allocate(size, large ? G_SOURCE_LARGE_ALIGNMENT : alignof(std::max_align_t));
    if (block && large) advise_huge_pages(block, size);
    return block;
}

void give_back(void* block, std::size_t size, const _buffer_source* source) noexcept {
    if (source)
        source->release(block);
    else
        ::munmap(block, size);
}

void close_pool_at_exit() { _block_pool::instance()._close(); }

}  // namespace

_block_pool& _block_pool::instance() {
    // Never destroyed: buffers of static objects may come back after the
    // exit handler has emptied it.
    alignas(_block_pool) static unsigned char storage[sizeof(_block_pool)];
    static _block_pool* const pool = [] {
        auto* made = new (storage) _block_pool();
        std::atexit(close_pool_at_exit);
        return made;
    }();
    return *pool;
}

_block_pool::_block_pool() : m_limit(std::min(physical_memory() / 4, kMaxDefaultLimit)) {}

void* _block_pool::allocate(std::size_t bytes, bool zeroed, const _buffer_source* source) {
    const std::size_t size = rounded(bytes);
    void* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        drop_idle_locked(now_seconds());
        // The most recently kept block of the size: its pages are the
        // likeliest to be in the caches and the TLB.
        for (std::size_t i = m_kept.size(); i-- > 0;)
            if (m_kept[i].size == size && m_kept[i].source == source) {
                block = m_kept[i].block;
                m_kept.erase(m_kept.begin() + std::ptrdiff_t(i));
                ++m_reused;
                break;
            }
        if (!block) ++m_mapped;
    }
    bool clear = zeroed;
    if (block) {
        VOV_POOL_UNPOISON(block, size);
    } else {
        block = obtain(size, source);
        if (!block) {
            // Short of memory: what is kept goes back, then once more.
            trim();
            block = obtain(size, source);
            if (!block) throw std::bad_alloc();
        }
        // A fresh mapping is zero already; a source's block may hold anything.
        if (!source) clear = false;
        // The pages are faulted in on every thread now rather than on
        // whichever writes the block first, often one alone (a decoder
        // filling rows).
        if (!clear) fault_in_block(block, bytes);
    }
    // Clearing a large block runs on the thread pool and may fail: the block
    // goes back rather than being lost.
    if (clear) {
        try {
            clear_block(block, bytes);
        } catch (...) {
            give_back(block, size, source);
            throw;
        }
    }
    return block;
}

void _block_pool::release(void* block, std::size_t bytes, const _buffer_source* source) noexcept {
    if (!block) return;
    std::size_t size = 0;
    try {
        size = rounded(bytes);
    } catch (...) {
        return;  // never handed out
    }
    const double now = now_seconds();
    // Under pressure the block and everything kept go back to the system.
    const bool pressure = under_pressure(now);
    std::unique_lock<std::mutex> lock(m_mutex);
    drop_idle_locked(now);
    if (m_closed || pressure || size > m_limit) {
        if (pressure) give_back_locked(0, m_kept.size());
        lock.unlock();
        VOV_POOL_UNPOISON(block, size);
        give_back(block, size, source);
        return;
    }
    // The oldest blocks make room.
    std::size_t kept = kept_locked(), drop = 0;
    while (kept + size > m_limit && drop < m_kept.size()) kept -= m_kept[drop++].size;
    give_back_locked(0, drop);
    try {
        m_kept.push_back({block, size, now, source});
    } catch (...) {
        lock.unlock();
        give_back(block, size, source);
        return;
    }
    VOV_POOL_POISON(block, size);
}

void _block_pool::trim() noexcept {
    std::lock_guard<std::mutex> lock(m_mutex);
    give_back_locked(0, m_kept.size());
    // The list's own storage goes too: it may have come from a buffer
    // source's memory, which its owner wants back.
    std::vector<_kept>().swap(m_kept);
}

std::size_t _block_pool::kept_bytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return kept_locked();
}

std::size_t _block_pool::limit() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_limit;
}

void _block_pool::set_limit(std::size_t bytes) noexcept {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_limit = bytes;
    give_back_beyond_locked(bytes);
}

void _block_pool::give_back_beyond(std::size_t bytes) noexcept {
    std::lock_guard<std::mutex> lock(m_mutex);
    give_back_beyond_locked(bytes);
}

void _block_pool::give_back_beyond_locked(std::size_t bytes) noexcept {
    std::size_t kept = kept_locked(), drop = 0;
    while (kept > bytes && drop < m_kept.size()) kept -= m_kept[drop++].size;
    give_back_locked(0, drop);
}

std::uint64_t _block_pool::reused() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reused;
}

std::uint64_t _block_pool::mapped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapped;
}

void _block_pool::_close() noexcept {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    give_back_locked(0, m_kept.size());
    // Nothing is kept from now on: the list's own memory goes too (a library
    // unloaded from its host takes none of it along).
    std::vector<_kept>().swap(m_kept);
}

bool _block_pool::under_pressure(double now) noexcept {
    // Reading /proc/meminfo takes longer than handing out a block; readings
    // by two threads at once are harmless.
    if (now - m_pressure_read.load(std::memory_order_relaxed) < G_POOL_PRESSURE_SECONDS)
        return m_pressure.load(std::memory_order_relaxed);
    const std::size_t total = physical_memory();
    const bool pressure = total != 0 && available_memory() < total / kPressureShare;
    m_pressure.store(pressure, std::memory_order_relaxed);
    m_pressure_read.store(now, std::memory_order_relaxed);
    return pressure;
}

void _block_pool::give_back_locked(std::size_t from, std::size_t to) noexcept {
    for (std::size_t i = from; i < to; ++i) {
        VOV_POOL_UNPOISON(m_kept[i].block, m_kept[i].size);
        give_back(m_kept[i].block, m_kept[i].size, m_kept[i].source);
    }
    m_kept.erase(m_kept.begin() + std::ptrdiff_t(from), m_kept.begin() + std::ptrdiff_t(to));
}

void _block_pool::drop_idle_locked(double now) noexcept {
    std::size_t drop = 0;
    while (drop < m_kept.size() && now - m_kept[drop].since > G_POOL_IDLE_SECONDS) ++drop;
    give_back_locked(0, drop);
}

std::size_t _block_pool::kept_locked() const {
    std::size_t sum = 0;
    for (const auto& k : m_kept) sum += k.size;
    return sum;
}

}  // namespace vov::utils
