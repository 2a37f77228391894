#include "vivirovar/utils/cpu_features.h"

#include <unistd.h>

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
        // the processor.
        __builtin_cpu_init();
        f.avx2 = __builtin_cpu_supports("avx2");
        f.fma = __builtin_cpu_supports("fma");
        f.avx512 = f.avx2 && f.fma && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                   __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                   __builtin_cpu_supports("avx512vbmi");
#endif
#ifdef _SC_LEVEL2_CACHE_SIZE
        const long level2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
        f.level2_cache = level2 > 0 ? std::size_t(level2) : 0;
#endif
        return f;
    }();
    return features;
}

}  // namespace

bool cpu_has_avx2() { return cpu_features().avx2; }

bool cpu_has_fma() { return cpu_features().fma; }

bool cpu_has_avx512() { return cpu_features().avx512; }

std::size_t cpu_level2_cache_bytes() { return cpu_features().level2_cache; }

}  // namespace vov::utils
