#pragma once
// Clearing, copying and faulting in large blocks of memory on the thread
// pool.
//
// A pass over a block of image size from one thread runs at one core's
// memory speed, and when the block is new it also takes every page fault
// (the kernel's clearing of the page) on that thread. Blocks of
// G_PARALLEL_BLOCK_BYTES or more are cut into chunks spread over the pool;
// smaller ones are one memset or memcpy:
//
//   utils::copy_block(plane.data(), other.data(), bytes);
//
// New memory that one thread will fill (a decoder's rows) has its pages
// faulted in on the pool first, so that the kernel clears them on every
// thread at once:
//
//   utils::fault_in_block(mapping, bytes);
//
// The chunks run in an isolated task group: a cancelled loop that calls
// these still gets the whole block done.

#include <cstddef>

namespace vov::utils {

constexpr std::size_t G_PARALLEL_BLOCK_BYTES = std::size_t(8) << 20;

// memset(block, 0, bytes).
void clear_block(void* block, std::size_t bytes);
// memcpy(dst, src, bytes); the blocks do not overlap.
void copy_block(void* dst, const void* src, std::size_t bytes);
// Faults in the whole pages inside [block, block + bytes) for writing, on
// the pool, leaving their contents as they are. Blocks below
// G_PARALLEL_BLOCK_BYTES are left alone (one thread would take the same
// faults on first touch), and so are all where the kernel cannot do it
// (before Linux 5.14): their pages fault when first written.
void fault_in_block(void* block, std::size_t bytes) noexcept;

}  // namespace vov::utils
