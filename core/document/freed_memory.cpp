#include "core/document/freed_memory.h"

#include <cstdlib>  // says which C library this is (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "vivirovar/utils/autobuf_pool.h"

void give_back_freed_memory() {
    vov::utils::_block_pool::instance().trim();
#if defined(__GLIBC__)
    // The pages of freed textures and other large heap blocks; the result
    // only says whether any page went back.
    (void)::malloc_trim(0);
#endif
}

void limit_kept_heap_memory() {
#if defined(__GLIBC__)
    // Each setting also ends the C library's adaptive thresholds. Refused
    // values leave its defaults, which work all the same.
    constexpr int kMappedApart = 32 << 20;
    constexpr int kKeptAtTheEnd = 4 << 20;
    (void)::mallopt(M_MMAP_THRESHOLD, kMappedApart);
    (void)::mallopt(M_TRIM_THRESHOLD, kKeptAtTheEnd);
#endif
}
