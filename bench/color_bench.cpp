// Throughput of the bulk colour conversions over a 24-megapixel image:
// XYZ -> vav -> XYZ (the round trip every image makes into and out of the
// internal form), interleaved and as planes, and the single steps that carry
// the per-pixel arithmetic; single-threaded and with rows spread over the
// library's thread pool.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "picture_size.h"
#include "vivirovar/color.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/utils/locus.h"
#include "zuzivu/threads.h"

namespace {

using namespace vov::color;

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;
constexpr float kB0 = 0.18f;

void init_once() {
    static const bool done = [] {
        vov::threads::init();
        color_init();
        vov::utils::locus::init();
        return true;
    }();
    (void)done;
}

// Plausible XYZ: a smooth field of colours inside the chroma limit.
std::vector<float> synthetic_xyz() {
    std::vector<float> xyz(3 * static_cast<std::size_t>(kPixels));
    const _colorconverter to_xyz(G_CCS_Vav, G_CCS_XYZ);
    std::vector<float> row(3 * kWidth);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float h = 0.001f * static_cast<float>(x) + 0.002f * static_cast<float>(y);
            const float r = 0.45f * static_cast<float>((x + y) % 97) / 97.f;
            row[3 * x] = 0.01f + 4.f * static_cast<float>(y) / kHeight;
            row[3 * x + 1] = r * std::cos(h);
            row[3 * x + 2] = r * std::sin(h);
        }
        to_xyz.interleaved_to_interleaved(row.data(), 12,
                                          xyz.data() + 3 * static_cast<std::size_t>(y) * kWidth, 12,
                                          kWidth, kB0);
    }
    return xyz;
}

const std::vector<float>& source() {
    static const std::vector<float> xyz = synthetic_xyz();
    return xyz;
}

// Runs body(y) for every row, on this thread or spread over the library's
// thread pool.
template <class Body>
void each_row(bool parallel, const Body& body) {
    if (parallel) {
        vov::threads::parallel_for_rows(vov::g_task_controller_dummy, kHeight, body);
    } else {
        for (int y = 0; y < kHeight; ++y) body(y);
    }
}

// Whole image, interleaved at 12 bytes per pixel, converted in place from
// XYZ to `middle` and back, row by row as colour management does.
void BM_interleaved_round_trip(benchmark::State& state, int middle, bool parallel) {
    init_once();
    std::vector<float> work = source();
    const _colorconverter there(G_CCS_XYZ, middle), back(middle, G_CCS_XYZ);
    for (auto _ : state) {
        each_row(parallel, [&](int y) {
            float* row = work.data() + 3 * static_cast<std::size_t>(y) * kWidth;
            there.interleaved_to_interleaved(row, 12, row, 12, kWidth, kB0);
            back.interleaved_to_interleaved(row, 12, row, 12, kWidth, kB0);
        });
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kPixels));
}

// Interleaved XYZ into the planes b, e, f of an internal image and back.
void BM_planes_round_trip(benchmark::State& state, bool parallel) {
    init_once();
    const std::vector<float>& xyz = source();
    std::vector<float> b(kPixels), e(kPixels), f(kPixels), out(3 * static_cast<std::size_t>(kPixels));
    const _colorconverter there(G_CCS_XYZ, G_CCS_vav), back(G_CCS_vav, G_CCS_XYZ);
    for (auto _ : state) {
        each_row(parallel, [&](int y) {
            const std::size_t o = static_cast<std::size_t>(y) * kWidth;
            there.interleaved_to_separated(xyz.data() + 3 * o, 12, b.data() + o, e.data() + o,
                                           f.data() + o, kWidth, kB0);
            back.separated_to_interleaved(b.data() + o, e.data() + o, f.data() + o,
                                          out.data() + 3 * o, 12, kWidth, kB0);
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kPixels));
}

BENCHMARK_CAPTURE(BM_interleaved_round_trip, XYZ_vav_XYZ, G_CCS_vav, false)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_interleaved_round_trip, XYZ_vav_XYZ_rows_parallel, G_CCS_vav, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_planes_round_trip, XYZ_vav_XYZ, false)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_planes_round_trip, XYZ_vav_XYZ_rows_parallel, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// The linear part alone (no logarithm): XYZ -> Vav -> XYZ in place.
BENCHMARK_CAPTURE(BM_interleaved_round_trip, XYZ_Vav_XYZ, G_CCS_Vav, false)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
