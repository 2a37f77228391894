// Throughput of the averaging filters over a 24-megapixel plane: the
// Gaussian at radius 3 (full resolution), 10 and 50 (reduced grids), the
// edge-aware average at full resolution and the fast edge-aware average
// with the settings of the highlight wand (radius 50, sigma 3, threshold
// 0.1, grid radius 10). Rows run on the library's thread pool.

#include <benchmark/benchmark.h>

#include <cmath>

#include "vivirovar/average.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/threads.h"

namespace {

using vov::image::_raster_channel;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A log-brightness-like plane: smooth gradients with sharp steps and grain.
const _raster_channel<float>& source() {
    static const _raster_channel<float> plane = [] {
        vov::threads::init();
        _raster_channel<float> p(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            float* row = p.row_begin(y);
            for (int x = 0; x < kWidth; ++x) {
                const float smooth = 2.f + std::sin(0.002f * float(x)) + std::cos(0.003f * float(y));
                const float step = ((x / 700 + y / 500) % 2) ? 1.5f : 0.f;
                const float grain = 0.05f * float((x * 7919 + y * 104729) % 101) / 101.f;
                row[x] = smooth + step + grain;
            }
        }
        return p;
    }();
    return plane;
}

void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GaussAverage(benchmark::State& state) {
    const auto& src = source();
    const float radius = float(state.range(0));
    for (auto _ : state) {
        vov::image::_gauss_average g(src, vov::g_task_controller_dummy, radius);
        benchmark::DoNotOptimize(g.data());
    }
    report(state);
}
BENCHMARK(BM_GaussAverage)->Arg(3)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AdvancedAverage(benchmark::State& state) {
    const auto& src = source();
    for (auto _ : state) {
        vov::image::_advanced_average a(src, vov::g_task_controller_dummy, 2.f, 0.5f);
        benchmark::DoNotOptimize(a.data());
    }
    report(state);
}
BENCHMARK(BM_AdvancedAverage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FastAdvancedAverage(benchmark::State& state) {
    const auto& src = source();
    for (auto _ : state) {
        vov::image::_fast_advanced_average a(src, vov::g_task_controller_dummy, 50.f, 3.f, 0.1f,
                                             10.f);
        benchmark::DoNotOptimize(a.data());
    }
    report(state);
}
BENCHMARK(BM_FastAdvancedAverage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
