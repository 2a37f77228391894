#pragma once
// Clearing and copying large blocks of memory on the thread pool.
//
// A pass over a block of image size from one thread runs at one core's
// memory speed, and when the block is new it also takes every page fault
// (the kernel's clearing of the page) on that thread. Blocks of
// G_PARALLEL_BLOCK_BYTES or more are cut into chunks spread over the pool;
// smaller ones are one memset or memcpy:
//
//   utils::copy_block(plane.data(), other.data(), bytes);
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

}  // namespace vov::utils
