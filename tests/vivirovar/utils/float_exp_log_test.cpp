#include "vivirovar/utils/float_exp_log.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/utils/cpu_features.h"

// GCC 12's AVX-512 intrinsics warn about their own undefined starting vectors.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

using vov::utils::exp_floats;
using vov::utils::log_floats;

float from_bits(std::uint32_t u) {
    float x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

std::uint32_t bits_of(float x) {
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// Where the scalar functions change branch, each with its two neighbours:
// NaNs of both signs (quiet and signalling), infinities, zeros, subnormals,
// the overflow and underflow limits of exp, the edge of its main range, 1,
// the subinterval edges of log and inputs whose result depends on exactly
// which operations are fused.
std::vector<float> edge_inputs() {
    const std::uint32_t centres[] = {
        0x7fc00000u, 0xffc00000u, 0x7f800001u, 0xff812345u,  // NaNs
        0x7f800000u, 0xff800000u, 0x00000000u, 0x80000000u,  // infinities, zeros
        0x00000001u, 0x007fffffu, 0x80000001u, 0x807fffffu,  // subnormals
        0x00800000u, 0x7f7fffffu, 0xff7fffffu,               // FLT_MIN, +-FLT_MAX
        0x42b17217u,                                         // exp overflows above
        0xc2cff1b4u,                                         // exp underflows below
        0xc2ce8ecfu,                                         // exp may underflow below
        0x42b00000u, 0xc2b00000u,                            // |x| = 88
        0x3f800000u, 0xbf800000u,                            // +-1
        0x3f330000u, 0x3fb30000u, 0x3f338000u, 0x3f7f0000u,  // log's subintervals
        // exp's last rounding goes the other way where r = x * 32 / ln 2 - k
        // is not one fused operation.
        0xc27c65d9u, 0x4202422fu,
    };
    std::vector<float> inputs;
    for (const std::uint32_t c : centres)
        for (const std::uint32_t u : {c - 1, c, c + 1}) inputs.push_back(from_bits(u));
    return inputs;
}

// A dense sample of every sign and exponent: bit patterns a prime apart.
std::vector<float> sample_inputs() {
    std::vector<float> inputs;
    for (std::uint64_t u = 12345; u < (std::uint64_t(1) << 32); u += 4093)
        inputs.push_back(from_bits(static_cast<std::uint32_t>(u)));
    // Every float of one unit around exp's and log's busiest stretch.
    for (std::uint32_t u = 0x3f800000u; u < 0x3f800000u + 0x40000u; u += 3)
        inputs.push_back(from_bits(u));
    return inputs;
}

struct Function {
    const char* name;
    void (*vector)(const float*, float*, int);
    float (*scalar)(float);
};

const Function kFunctions[] = {
    {"exp", exp_floats, [](float x) { return std::exp(x); }},
    {"log", log_floats, [](float x) { return std::log(x); }},
};

// The first mismatches between the array form and the scalar call, or "".
std::string mismatches(const Function& f, const std::vector<float>& inputs) {
    std::vector<float> out(inputs.size());
    f.vector(inputs.data(), out.data(), static_cast<int>(inputs.size()));
    std::string report;
    int shown = 0;
    for (std::size_t i = 0; i < inputs.size() && shown < 5; ++i) {
        const std::uint32_t want = bits_of(f.scalar(inputs[i]));
        if (bits_of(out[i]) == want) continue;
        char line[128];
        std::snprintf(line, sizeof line, "%s(0x%08x) gave 0x%08x, scalar 0x%08x\n", f.name,
                      bits_of(inputs[i]), bits_of(out[i]), want);
        report += line;
        ++shown;
    }
    return report;
}

TEST(FloatExpLog, EdgesGiveTheScalarBits) {
    for (const Function& f : kFunctions) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(mismatches(f, edge_inputs()), "");
    }
}

TEST(FloatExpLog, DenseSampleGivesTheScalarBits) {
    const std::vector<float> inputs = sample_inputs();
    for (const Function& f : kFunctions) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(mismatches(f, inputs), "");
    }
}

// exp16 over an array, sixteen at a time, the last few padded with zeros.
[[gnu::target(VOV_AVX512_TARGET)]] void exp16_floats(const float* src, float* dst, int n) {
    const vov::utils::_exp16_table table;
    for (int i = 0; i < n; i += 16) {
        alignas(64) float in[16] = {};
        alignas(64) float out[16];
        const int count = n - i < 16 ? n - i : 16;
        std::memcpy(in, src + i, sizeof(float) * std::size_t(count));
        _mm512_store_ps(out, vov::utils::exp16(_mm512_load_ps(in), table));
        std::memcpy(dst + i, out, sizeof(float) * std::size_t(count));
    }
}

TEST(FloatExpLog, SixteenLaneExpGivesTheScalarBits) {
    if (!vov::utils::cpu_has_avx512()) GTEST_SKIP() << "exp16 needs AVX-512 (F, DQ, BW, VL, VBMI)";
    const Function exp16{"exp16", exp16_floats, [](float x) { return std::exp(x); }};
    EXPECT_EQ(mismatches(exp16, edge_inputs()), "");
    EXPECT_EQ(mismatches(exp16, sample_inputs()), "");
}

// Lengths around the eight-lane step, converted in place: the tail after the
// last full step and an edge in any lane of a step.
TEST(FloatExpLog, AnyLengthInPlace) {
    for (const Function& f : kFunctions) {
        for (const int n : {0, 1, 7, 8, 9, 16, 23}) {
            SCOPED_TRACE(std::string(f.name) + " n=" + std::to_string(n));
            std::vector<float> data(std::size_t(n) + 1, 42.f);
            for (int i = 0; i < n; ++i) data[std::size_t(i)] = i % 3 == 2 ? -0.f : 0.25f * float(i + 1);
            if (n > 4) data[4] = INFINITY;
            std::vector<float> want(data);
            for (int i = 0; i < n; ++i) want[std::size_t(i)] = f.scalar(data[std::size_t(i)]);
            f.vector(data.data(), data.data(), n);
            for (std::size_t i = 0; i < data.size(); ++i)
                EXPECT_EQ(bits_of(data[i]), bits_of(want[i])) << "at " << i;
        }
    }
}

}  // namespace
