#pragma once
// What the processor runs, for loops built in several forms
// (gnu::target("avx2"), "avx2,fma") that pick one at run time, and the size
// of its second-level cache, for loops that size their blocks by it. Each feature
// is asked once, the first time, also from static initialisation:
//
//   if (utils::cpu_has_avx2()) x = row8_avx2(row, x, end);

#include <cstddef>

namespace vov::utils {

// AVX2 (eight-lane float and integer vectors).
bool cpu_has_avx2();
// Fused multiply-adds.
bool cpu_has_fma();
// The bytes of a core's second-level cache, or 0 where the system does not
// tell.
std::size_t cpu_level2_cache_bytes();

}  // namespace vov::utils
