#pragma once
// What the processor runs, for loops built in several forms
// (gnu::target("avx2"), "avx2,fma") that pick one at run time, and the size
// of its second-level cache, for loops that size their blocks by it. Each feature
// is asked once, the first time, also from static initialisation:
//
//   if (utils::cpu_has_avx2()) x = row8_avx2(row, x, end);

#include <cstddef>

// The target of code for the processors cpu_has_avx512() admits:
// [[gnu::target(VOV_AVX512_TARGET)]].
#define VOV_AVX512_TARGET "avx2,fma,avx512f,avx512dq,avx512bw,avx512vl,avx512vbmi"

namespace vov::utils {

// AVX2 (eight-lane float and integer vectors).
bool cpu_has_avx2();
// Fused multiply-adds.
bool cpu_has_fma();
// AVX-512 with the subsets sixteen-lane pixel loops use: F, DQ, BW, VL and
// VBMI (byte permutes), besides AVX2 and FMA.
bool cpu_has_avx512();
// The bytes of a core's second-level cache, or 0 where the system does not
// tell.
std::size_t cpu_level2_cache_bytes();

}  // namespace vov::utils
