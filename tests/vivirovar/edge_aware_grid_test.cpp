// The edge-aware grid: built only through its checked make(), and its
// look-ups of eight pixels at a time give, to the bit, what the look-up of
// one pixel gives.

#include "vivirovar/edge_aware_grid.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/task_controller.h"
#include "vivirovar/utils/cpu_features.h"

namespace {

using vov::image::_edge_aware_grid;
using vov::image::_tabulated_exp2;
using plane = vov::image::_raster_channel<float>;

// Values in [0, 1], both ends present: with sigma 0.5 the levels lie 1/16
// apart from 0 up to 17/16. A Gaussian of width 15.5 takes cells of three
// pixels, so every third column and row lies on a cell's centre.
constexpr int kWidth = 61, kHeight = 43;
constexpr float kSigma = 0.5f;
constexpr float kLevel = kSigma / _edge_aware_grid::kLevelsPerSigma;
constexpr vov::image::_spatial_gaussian kSpatial{15.5f, 34, 1e-3f};

// Converts to whatever it is asked for that can be made from nothing.
struct any_made {
    template <class T>
        requires std::is_default_constructible_v<T>
    operator T() const;
};

// Only make() builds a grid, the one it has checked: the constructor's
// arguments build none elsewhere, bare, after an empty tag or after a value
// that converts into the tag.
template <class... A>
constexpr bool kBuildsOutsideMake = requires(A&... a) { _edge_aware_grid(a...); } ||
                                    requires(A&... a) { _edge_aware_grid({}, a...); } ||
                                    requires(A&... a) { _edge_aware_grid(any_made{}, a...); };
static_assert(!kBuildsOutsideMake<const plane, const vov::image::_spatial_gaussian, int,
                                  const _tabulated_exp2, float, float, int, vov::_task_controller>);

plane source() {
    plane p(kWidth, kHeight);
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> dist(0.f, 1.f);
    for (int i = 0; i < p.size(); ++i) p.data()[i] = dist(rng);
    p.data()[0] = 0.f;
    p.data()[1] = 1.f;
    return p;
}

struct Case {
    const char* name;
    // The value looked up at column x of row y.
    std::function<float(int x, int y, std::mt19937& rng)> value;
};

const float kBeyond[] = {-1e3f,   1e3f,  -FLT_MAX, FLT_MAX, FLT_MIN * 0.5f,
                         -0.f,    -kLevel, 2.f,    1e-30f,  -1e-30f};
const float kNotFinite[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY,
                            -std::numeric_limits<float>::quiet_NaN()};

const Case kCases[] = {
    {"values among the levels",
     [](int, int, std::mt19937& rng) {
         return std::uniform_real_distribution<float>(-0.1f, 1.2f)(rng);
     }},
    {"values on a level",
     [](int x, int y, std::mt19937&) { return float((x + 3 * y) % 20) * kLevel; }},
    {"values beyond the levels",
     [](int x, int y, std::mt19937&) { return kBeyond[(x + y) % std::size(kBeyond)]; }},
    {"values that are not finite among finite ones",
     [](int x, int y, std::mt19937& rng) {
         return (x + y) % 3 == 0 ? kNotFinite[(x / 3 + y) % std::size(kNotFinite)]
                                 : std::uniform_real_distribution<float>(0.f, 1.f)(rng);
     }},
};

TEST(EdgeAwareGrid, EightLanesGiveTheOneValueLookUp) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (!vov::utils::cpu_has_avx2()) GTEST_SKIP() << "the eight-lane look-up needs AVX2";
    const plane P = source();
    const _tabulated_exp2 T(kSigma);
    const auto G =
        _edge_aware_grid::make(P, kSpatial, kSigma, T, P, vov::g_task_controller_dummy);
    ASSERT_TRUE(G.has_value());
    constexpr float kUntouched = -12345.f;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(11u);
        std::vector<float> values(kWidth), out(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) values[std::size_t(x)] = c.value(x, y, rng);
            // From the row's start and from a column between two groups.
            for (const int first : {0, 5}) {
                std::fill(out.begin(), out.end(), kUntouched);
                const int left = G->sample_own8(y, values.data(), first, kWidth, out.data());
                ASSERT_EQ(left, first + (kWidth - first) / 8 * 8);
                for (int x = 0; x < kWidth; ++x) {
                    const float z = values[std::size_t(x)];
                    const float expected =
                        x >= first && x < left ? G->sample(x, y, z, z) : kUntouched;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(out[std::size_t(x)]),
                              std::bit_cast<std::uint32_t>(expected))
                        << "at (" << x << ", " << y << ") from " << first << ", value " << z
                        << ": " << out[std::size_t(x)] << " instead of " << expected;
                }
            }
        }
    }
#else
    GTEST_SKIP() << "the eight-lane look-up is built for x86-64 only";
#endif
}

}  // namespace
