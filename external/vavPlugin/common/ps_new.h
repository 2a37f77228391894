#pragma once
// Tagged blocks of the plug-in's allocation operators. A block comes from
// the first source that gives one: the heap, the host's block allocator,
// then a host handle. In front of the caller's bytes a 16-byte header holds
// what the source needs to take the block back (the block's start, or the
// handle) and a 32-bit tag naming the source:
//
//   [start or handle: pointer][unused][tag: 32 bits] caller's bytes ...
//
// so the caller's bytes keep any alignment of 16 or less that the source
// gives, and a larger alignment is made by padding in front of the header.
//
//   const _block_sources sources{&std::malloc, &std::free, sSPBasic, g_handleProcs};
//   void* p = tagged_allocate(n, alignof(std::max_align_t), sources);   // null: none gave
//   tagged_release(p, sources);

#include <cstddef>
#include <cstdint>

#include "host_interface.h"

namespace vov::velmora {

enum : std::uint32_t {
    kHeapTag = 0x76543210u,
    kHostBlockTag = 0xFEDCBA98u,
    kHostHandleTag = 0x02468ACEu,
};

constexpr std::size_t kBlockHeader = 16;

struct _block_sources {
    void* (*heap_allocate)(std::size_t size);
    void (*heap_release)(void* block);
    const SPBasicSuite* basic;   // null: no host block allocator
    const HandleProcs* handles;  // null: no host handles
};

// A block of at least `size` bytes (0 counts as 1, so every block is unique)
// aligned to `alignment` (a power of two; below 16 counts as 16), or null
// when no source gives one or the size with its header does not fit.
void* tagged_allocate(std::size_t size, std::size_t alignment, const _block_sources& sources);

// Returns a block of tagged_allocate to its source; null does nothing.
void tagged_release(void* block, const _block_sources& sources);

// The tag in front of a block of tagged_allocate.
std::uint32_t block_tag(const void* block);

}  // namespace vov::velmora
