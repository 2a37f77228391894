#pragma once
// Where the memory of the library's own buffers comes from: the arrays of
// plain types behind the automatic buffers (zuzivu/utils/autobuf.h: image
// planes, rasters, row buffers, the codecs' work planes) and the colour
// pipeline's lines (cmss/cmss_line.h).
//
// By default they come from malloc, the large ones from the block pool
// (autobuf_pool.h), whose blocks are the system's mappings. A program that
// must hold all of the library's memory in an allocator of its own (the
// plug-in, whose allocator falls back to its host's memory when the heap
// is exhausted) installs a source before the library makes its first
// buffer; from then on those buffers, and the blocks the pool keeps for
// them, come from the source:
//
//   void* mine(std::size_t bytes, std::size_t alignment) noexcept;
//   void mine_back(void* block) noexcept;
//   constinit const _buffer_source g_mine{&mine, &mine_back};
//   set_buffer_source(&g_mine);
//
// A block always goes back to the source that gave it, also when another
// source (or none) has been installed since.

#include <atomic>
#include <cstddef>

namespace vov::utils {

struct _buffer_source {
    // A block of at least bytes bytes (bytes > 0) starting on a multiple of
    // alignment (a power of two), or null when none can be had.
    void* (*allocate)(std::size_t bytes, std::size_t alignment) noexcept;
    // Takes back a block of allocate.
    void (*release)(void* block) noexcept;
};

namespace detail {
extern std::atomic<const _buffer_source*> g_buffer_source;
}  // namespace detail

// The installed source; null when none is.
inline const _buffer_source* buffer_source() noexcept {
    return detail::g_buffer_source.load(std::memory_order_acquire);
}

// Installs source (null: malloc and the block pool again). The source must
// stay valid while any block it gave is alive.
void set_buffer_source(const _buffer_source* source) noexcept;

}  // namespace vov::utils
