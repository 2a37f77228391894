// Compares utils::exp_floats, utils::log_floats and, where the processor has
// AVX-512, utils::exp16 with std::exp and std::log over every one of the
// 2^32 float bit patterns and prints the mismatches
// (bit for bit, NaNs included). Run on a Release build; it takes seconds.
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

// GCC 12's AVX-512 intrinsics warn about their own undefined starting vectors.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

constexpr std::uint64_t kAll = std::uint64_t(1) << 32;
constexpr int kBlock = 1 << 16;

std::uint32_t bits(float x) {
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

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
            const auto u = static_cast<std::uint32_t>(base + std::uint64_t(i));
            std::memcpy(&in[std::size_t(i)], &u, sizeof u);
        }
        vector(in.data(), out.data(), kBlock);
        for (int i = 0; i < kBlock; ++i) {
            const float want = scalar(in[std::size_t(i)]);
            if (bits(want) == bits(out[std::size_t(i)])) continue;
            ++result.mismatches;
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
    const std::uint64_t share = kAll / std::uint64_t(threads);
    for (int t = 0; t < threads; ++t) {
        const std::uint64_t first = share * std::uint64_t(t);
        const std::uint64_t last = t + 1 == threads ? kAll : first + share;
        pool.emplace_back([=, &result] { check_range(first, last, vector, scalar, name, result); });
    }
    for (auto& th : pool) th.join();
    std::printf("%s: %llu mismatches over 2^32 inputs\n", name,
                static_cast<unsigned long long>(result.mismatches.load()));
    return result.mismatches.load();
}

// exp16 over a block whose length is a multiple of sixteen.
[[gnu::target(VOV_AVX512_TARGET)]] void exp16_floats(const float* src, float* dst, int n) {
    const vov::utils::_exp16_table table;
    for (int i = 0; i < n; i += 16) _mm512_storeu_ps(dst + i, vov::utils::exp16(_mm512_loadu_ps(src + i), table));
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::printf("eight-lane kernels %s\n",
                vov::utils::exp_log_vectorised() ? "in use" : "not in use (no AVX2 and FMA)");
    const std::uint64_t bad =
        check_all(threads, vov::utils::exp_floats, [](float x) { return std::exp(x); }, "exp") +
        check_all(threads, vov::utils::log_floats, [](float x) { return std::log(x); }, "log") +
        (vov::utils::cpu_has_avx512() ? check_all(threads, exp16_floats, [](float x) { return std::exp(x); }, "exp16")
                                      : 0);
    return bad == 0 ? 0 : 1;
}
