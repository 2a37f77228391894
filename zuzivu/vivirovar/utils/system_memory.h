#pragma once
// The memory of the machine the library runs on, as the system tells it
// (Linux), for code that sizes its work by it:
//
//   const std::size_t total = utils::physical_memory();    // 0: unknown
//   const std::size_t free = utils::available_memory();    // SIZE_MAX: unknown
//
// available_memory() reads /proc/meminfo on every call; a caller that asks
// often keeps a reading for a while.

#include <cstddef>

namespace vov::utils {

// The machine's physical memory in bytes; 0 when the system does not say.
std::size_t physical_memory();

// "MemAvailable" of /proc/meminfo in bytes: what can be taken without
// swapping; SIZE_MAX when it cannot be read.
std::size_t available_memory();

}  // namespace vov::utils
