#pragma once
// What the processor runs, for loops built in several forms
// (gnu::target("avx2"), "avx2,fma", the AVX-512 one) that pick one at run
// time, and the size of its second-level cache, for loops that size their
// blocks by it. Each feature is asked once, the first time, also from static
// initialisation:
//
//   if (utils::cpu_has_avx2()) x = row8_avx2(row, x, end);
//
// Tests compare the forms on one processor by capping what the checks
// report while a _vector_form_cap lives.

#include <cstddef>

// The target of the sixteen-lane loops, for the processors cpu_has_avx512()
// admits: [[gnu::target(VOV_AVX512_TARGET)]].
#define VOV_AVX512_TARGET "avx2,fma,avx512f,avx512vl,avx512dq,avx512bw,avx512vbmi"

// Whether this build has the sixteen-lane loops. They inline the lane
// templates written once for both widths, which are built for "avx2,fma";
// GCC takes their 512-bit vectors once inlined, clang refuses them in any
// function not itself built for AVX-512. A clang build (the fuzzing one)
// therefore has the eight-lane loops only, and cpu_has_avx512() is false
// there. Code that names a sixteen-lane loop sits inside
// #if VOV_AVX512_LOOPS.
#if defined(__clang__)
#define VOV_AVX512_LOOPS 0
#else
#define VOV_AVX512_LOOPS 1
#endif

namespace vov::utils {

// The vector forms of the dispatched loops, narrowest first.
enum class vector_form { portable, avx2, avx512 };

// AVX2 (eight-lane float and integer vectors).
bool cpu_has_avx2();
// Fused multiply-adds.
bool cpu_has_fma();
// AVX-512 F, VL, DQ, BW and VBMI (byte permutes) with the system saving the
// 512-bit registers (sixteen-lane float vectors and mask registers), AVX2 and
// FMA beside them: what code built for VOV_AVX512_TARGET runs on. Always
// false in a build without the sixteen-lane loops (VOV_AVX512_LOOPS).
bool cpu_has_avx512();
// The widest form the checks above allow: avx2 needs AVX2 and FMA.
vector_form widest_vector_form();
// The bytes of a core's second-level cache, or 0 where the system does not
// tell.
std::size_t cpu_level2_cache_bytes();

// While alive, the checks report nothing wider than `widest`: loops that
// dispatch take that form or a narrower one. For tests; one at a time, made
// and ended while no dispatched loop runs.
class _vector_form_cap {
public:
    explicit _vector_form_cap(vector_form widest);
    ~_vector_form_cap();
    _vector_form_cap(const _vector_form_cap&) = delete;
    _vector_form_cap& operator=(const _vector_form_cap&) = delete;

private:
    vector_form m_before;
};

}  // namespace vov::utils
