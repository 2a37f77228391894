/*
 * Detects processor features once and lets tests cap what the checks report. cpu_features fills a
 * function-local static on its first call, so every later query reads the same answers. Each
 * cpu_has_ check ANDs a detected feature with allowed(), which compares against the atomic cap
 * g_cap. _vector_form_cap swaps a new cap into g_cap and restores the previous one when it is
 * destroyed.
 */
#include "vivirovar/utils/cpu_features.h"

#include <unistd.h>

#include <atomic>

namespace vov::utils {

namespace {

struct _cpu_features {
    bool avx2 = false;
    bool fma = false;
    bool avx512 = false;
    std::size_t level2_cache = 0;
};

const _cpu_features& cpu_features() {
    static const _cpu_features features = [] {
        _cpu_features f;
#if defined(__x86_64__) && defined(__GNUC__)
        // Static initialisation may run before the runtime has looked at
        // the processor. Its answers include the system's saving of the
        // wider registers (xgetbv): AVX-512 counts only where the 512-bit
        // and mask state is saved.
        __builtin_cpu_init();
        f.avx2 = __builtin_cpu_supports("avx2");
        f.fma = __builtin_cpu_supports("fma");
        f.avx512 = f.avx2 && f.fma && __builtin_cpu_supports("avx512f") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                   __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
#endif
#ifdef _SC_LEVEL2_CACHE_SIZE
        const long level2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
        // A result of -1 (unknown) or 0 is reported as 0.
        f.level2_cache = level2 > 0 ? std::size_t(level2) : 0;
#endif
        return f;
    }();
    return features;
}

// Starts at the widest form, so nothing is capped until a _vector_form_cap lowers it.
std::atomic<vector_form> g_cap{vector_form::avx512};

// This relies on the enumerators' order, narrowest first. A cap of avx2 allows avx2 and portable
// but not avx512.
bool allowed(vector_form form) { return g_cap.load(std::memory_order_relaxed) >= form; }

}  // namespace

bool cpu_has_avx2() { return cpu_features().avx2 && allowed(vector_form::avx2); }

// FMA falls under the avx2 cap, since the eight-lane form needs both AVX2 and FMA.
bool cpu_has_fma() { return cpu_features().fma && allowed(vector_form::avx2); }

bool cpu_has_avx512() {
    return VOV_AVX512_LOOPS && cpu_features().avx512 && allowed(vector_form::avx512);
}

vector_form widest_vector_form() {
    if (cpu_has_avx512()) return vector_form::avx512;
    if (cpu_has_avx2() && cpu_has_fma()) return vector_form::avx2;
    return vector_form::portable;
}

std::size_t cpu_level2_cache_bytes() { return cpu_features().level2_cache; }

// exchange returns the cap in force before. The destructor puts it back, so nested caps unwind in
// reverse order.
_vector_form_cap::_vector_form_cap(vector_form widest) : m_before(g_cap.exchange(widest)) {}

_vector_form_cap::~_vector_form_cap() { g_cap.store(m_before); }

}  // namespace vov::utils
