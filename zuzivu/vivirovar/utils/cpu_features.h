#pragma once
// What the processor runs, for loops built in several forms
// (gnu::target("avx2"), "avx2,fma") that pick one at run time. Each feature
// is asked once, the first time, also from static initialisation:
//
//   if (utils::cpu_has_avx2()) x = row8_avx2(row, x, end);

namespace vov::utils {

// AVX2 (eight-lane float and integer vectors).
bool cpu_has_avx2();
// Fused multiply-adds.
bool cpu_has_fma();

}  // namespace vov::utils
