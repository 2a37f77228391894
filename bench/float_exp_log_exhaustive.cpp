// Compares utils::exp_floats and utils::log_floats with std::exp and std::log
// over every one of the 2^32 float bit patterns, on each vector form the
// processor runs, and prints the mismatches (bit for bit, NaNs included). Run
// on a Release build; it takes seconds.
//
//   float_exp_log_exhaustive [threads]

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/utils/float_exp_log.h"

namespace {

// All 2^32 float bit patterns, held in 64 bits so the count does not wrap to zero.
constexpr std::uint64_t kAll = std::uint64_t(1) << 32;
// Inputs per vector call; 2^32 / 2^16 gives 65,536 blocks over all threads.
constexpr int kBlock = 1 << 16;

// Copies the bytes unchanged, so the comparison below treats a NaN as equal to the same NaN bits
// and tells -0 from +0.
std::uint32_t bits(float x) {
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// Shared by every worker thread, so both counters are atomic.
struct Result {
    std::atomic<std::uint64_t> mismatches{0};
    std::atomic<std::uint32_t> printed{0};
};

template <class Vector, class Scalar>
void check_range(std::uint64_t first, std::uint64_t last, Vector vector, Scalar scalar,
                 const char* name, Result& result) {
    std::vector<float> in(kBlock), out(kBlock);
    for (std::uint64_t base = first; base < last; base += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
            // Block entries hold consecutive bit patterns base, base+1, and so on; the cast keeps
            // the low 32 bits.
            const auto u = static_cast<std::uint32_t>(base + std::uint64_t(i));
            std::memcpy(&in[std::size_t(i)], &u, sizeof u);
        }
        vector(in.data(), out.data(), kBlock);
        for (int i = 0; i < kBlock; ++i) {
            const float want = scalar(in[std::size_t(i)]);
            if (bits(want) == bits(out[std::size_t(i)])) continue;
            ++result.mismatches;
            // The post-increment on the shared counter lets only the first 20 mismatches print
            // across all threads, while every mismatch is still counted.
            if (result.printed++ < 20)
                std::printf("%s(%a) [0x%08x]: 0x%08x, std gives 0x%08x\n", name,
                            double(in[std::size_t(i)]), bits(in[std::size_t(i)]),
                            bits(out[std::size_t(i)]), bits(want));
        }
    }
}

template <class Vector, class Scalar>
std::uint64_t check_all(int threads, Vector vector, Scalar scalar, const char* name) {
    Result result;
    std::vector<std::thread> pool;
    // The last thread also takes the remainder; with 3 threads the share is 1,431,655,765 and the
    // third range ends at 2^32.
    const std::uint64_t share = kAll / std::uint64_t(threads);
    for (int t = 0; t < threads; ++t) {
        const std::uint64_t first = share * std::uint64_t(t);
        const std::uint64_t last = t + 1 == threads ? kAll : first + share;
        // Everything is captured by value except the shared result.
        pool.emplace_back([=, &result] { check_range(first, last, vector, scalar, name, result); });
    }
    for (auto& th : pool) th.join();
    std::printf("%s: %llu mismatches over 2^32 inputs\n", name,
                static_cast<unsigned long long>(result.mismatches.load()));
    return result.mismatches.load();
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric or non-positive argument falls back to one thread.
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    using vov::utils::vector_form;
    static const char* const kFormNames[] = {"portable", "eight lanes", "sixteen lanes"};
    std::uint64_t bad = 0;
    for (const vector_form form : {vector_form::avx2, vector_form::avx512}) {
        const vov::utils::_vector_form_cap cap(form);
        // A form is checked only while the cap is alive and widest_vector_form() reports that same
        // form.
        if (vov::utils::widest_vector_form() != form) continue;
        std::printf("%s:\n", kFormNames[int(form)]);
        bad += check_all(threads, vov::utils::exp_floats, [](float x) { return std::exp(x); }, "exp") +
               check_all(threads, vov::utils::log_floats, [](float x) { return std::log(x); }, "log");
    }
    if (vov::utils::widest_vector_form() == vector_form::portable)
        std::printf("no vector form on this processor: nothing to compare\n");
    // The exit status is 1 if any form shows a mismatch.
    return bad == 0 ? 0 : 1;
}
