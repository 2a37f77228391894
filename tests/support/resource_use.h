#pragma once
// Test support: what a piece of work costs the process, from getrusage: the
// CPU time of all its threads and how far the peak resident set rose above
// the resident set at the start. The kernel's peak mark is reset first
// (/proc/self/clear_refs), so the figure holds whatever ran before in the
// same process; under the sanitizers it includes their shadow memory, which
// for the sizes the tests bound is a small part.
//
//   const auto use = vov_test::measure([&] { open(file); });
//   EXPECT_LT(use.cpu_seconds, 1.0);
//   EXPECT_LT(use.peak_mib, 100.0);
//
// Under AddressSanitizer freed memory waits in its quarantine, resident,
// before it goes back: a peak then counts what the work freed on top of
// what it held, by an amount that depends on what the quarantine held
// before, and the allocator gives back free pages of its own while the work
// runs. settle_quarantine() empties both, then fills the quarantine with
// resident blocks, each going back as the work frees one, so that the peak
// follows what the work holds.

#include <sys/resource.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime, which ships no header for it.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace vov_test {

struct resource_use {
    double cpu_seconds = 0;
    double peak_mib = 0;  // growth of the peak resident set
};

namespace detail {
inline double cpu_seconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}
}  // namespace detail

// Gives back AddressSanitizer's free memory and fills its quarantine (256
// MiB unless its options say otherwise) with freed resident blocks; nothing
// without it.
inline void settle_quarantine() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
    constexpr std::size_t kBlock = std::size_t(4) << 20, kBlocks = 80;  // beyond the quarantine
    for (std::size_t i = 0; i < kBlocks; ++i) {
        const std::unique_ptr<char[]> block(new char[kBlock]);
        std::memset(block.get(), 1, kBlock);
    }
#endif
}

template <class F>
resource_use measure(F&& work) {
    rusage before{}, after{};
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.flush();
        if (!reset) throw std::runtime_error("the peak resident set cannot be reset (/proc/self/clear_refs)");
    }
    getrusage(RUSAGE_SELF, &before);  // ru_maxrss is now the resident set
    work();
    getrusage(RUSAGE_SELF, &after);
    resource_use use;
    use.cpu_seconds = detail::cpu_seconds(after) - detail::cpu_seconds(before);
    use.peak_mib = double(after.ru_maxrss - before.ru_maxrss) / 1024.0;
    return use;
}

}  // namespace vov_test
