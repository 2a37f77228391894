// Throughput of the tone transformations, run by name through the transform
// driver on a 24-megapixel internal image, on one thread and on all of them,
// beside a plain copy of the image's three planes in the same program. Each
// transformation's "x_copy" counter is its time per call divided by the
// time of that copy with the same number of threads, measured just before.
//
// Successive calls alternate between two settings that undo each other
// (EV +1 and -1, gamma 2 and 0.5), so the data stays in range without a
// reset between calls.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <tbb/blocked_range.h>
#include <tbb/task_arena.h>

#include "picture_size.h"
#include "vivirovar/config_params.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/transform/init.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "zuzivu/threads.h"

namespace {

using vov::configuration::_config_params;
using vov::image::_internal_image;
using vov::image::_raster_channel;

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;

// The memory pass: the three planes copied row-parallel into the other image.
void copy_planes(const _internal_image& from, _internal_image& to) {
    vov::threads::parallel_for_limits(
        tbb::blocked_range<int>(0, kHeight, 1), [&](const tbb::blocked_range<int>& rows) {
            const std::size_t offset = std::size_t(rows.begin()) * kWidth;
            const std::size_t bytes = std::size_t(rows.size()) * kWidth * sizeof(float);
            std::memcpy(to.channelb().data() + offset, from.channelb().data() + offset, bytes);
            std::memcpy(to.channele().data() + offset, from.channele().data() + offset, bytes);
            std::memcpy(to.channelf().data() + offset, from.channelf().data() + offset, bytes);
        });
}

struct Fixture {
    std::unique_ptr<_internal_image> image;
    std::unique_ptr<_internal_image> copy;  // target of the memory pass
    _raster_channel<float> mask{kWidth, kHeight};
};

Fixture& fixture() {
    static Fixture f = [] {
        vov::init();
        vov::transformation::init();
        Fixture made;
        made.image = std::make_unique<_internal_image>(
            new vov::image::_internal_image_meta(kWidth, kHeight, 0.3f));
        made.copy = std::make_unique<_internal_image>(
            new vov::image::_internal_image_meta(kWidth, kHeight, 0.3f));
        for (int y = 0; y < kHeight; ++y) {
            float* b = made.image->channelb().row_begin(y);
            float* e = made.image->channele().row_begin(y);
            float* ff = made.image->channelf().row_begin(y);
            float* m = made.mask.row_begin(y);
            for (int x = 0; x < kWidth; ++x) {
                b[x] = 0.05f + 3.f * float((x * 7919 + y * 104729) % 1009) / 1009.f;
                e[x] = 0.2f * std::sin(0.001f * float(x + y));
                ff[x] = 0.2f * std::cos(0.0013f * float(x - y));
                m[x] = float((x / 64 + y / 64) % 5) / 4.f;
            }
        }
        // The copy's planes are written once here, so that no benchmark
        // pays for their first touch.
        copy_planes(*made.image, *made.copy);
        return made;
    }();
    return f;
}

double seconds_of_copy() {
    Fixture& f = fixture();
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        copy_planes(*f.image, *f.copy);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                                  .count());
    }
    return best;
}

// An arena of the benchmark's thread count (0: all).
tbb::task_arena arena_for(const benchmark::State& state) {
    const int threads = int(state.range(0));
    return threads > 0 ? tbb::task_arena(threads) : tbb::task_arena();
}

void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["Mpx/s"] = benchmark::Counter(double(kPixels) * 1e-6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CopyThreePlanes(benchmark::State& state) {
    Fixture& f = fixture();
    tbb::task_arena arena = arena_for(state);
    for (auto _ : state) arena.execute([&] { copy_planes(*f.image, *f.copy); });
    report(state);
}

// Runs `name` with the settings a and b in turn.
void run_transformation(benchmark::State& state, const std::string& name, _config_params a,
                        _config_params b, bool masked) {
    Fixture& f = fixture();
    if (masked) {
        a.set_pointer(name + ".mask", &f.mask);
        b.set_pointer(name + ".mask", &f.mask);
    }
    const vov::transformation::_transform_driver driver;
    tbb::task_arena arena = arena_for(state);
    double copy_seconds = 0;
    arena.execute([&] { copy_seconds = seconds_of_copy(); });
    double seconds = 0;
    bool flip = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        arena.execute([&] {
            driver.run(name, *f.image, flip ? b : a, vov::g_task_controller_dummy);
        });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        flip = !flip;
    }
    report(state);
    state.counters["x_copy"] = seconds / double(state.iterations()) / copy_seconds;
}

_config_params one(const char* key, float value) {
    _config_params p;
    p.set_float(key, value);
    return p;
}

_config_params two(const char* k1, float v1, const char* k2, float v2) {
    _config_params p = one(k1, v1);
    p.set_float(k2, v2);
    return p;
}

void BM_Brightness(benchmark::State& state) {
    run_transformation(state, "brightness", one("brightness.EV", 1.f),
                       one("brightness.EV", -1.f), state.range(1) != 0);
}

void BM_Contrast(benchmark::State& state) {
    run_transformation(state, "contrast", two("contrast.gamma", 2.f, "contrast.Binvariant", 0.3f),
                       two("contrast.gamma", 0.5f, "contrast.Binvariant", 0.3f),
                       state.range(1) != 0);
}

void BM_Toning(benchmark::State& state) {
    run_transformation(state, "toning", two("toning.e", 0.1f, "toning.f", -0.05f),
                       two("toning.e", -0.1f, "toning.f", 0.05f), state.range(1) != 0);
}

// Arguments: threads (1, or 0 for all), then masked (0 or 1).
void thread_args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"threads", "mask"});
    for (int masked : {0, 1})
        for (int threads : {1, 0}) b->Args({threads, masked});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_CopyThreePlanes)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Brightness)->Apply(thread_args);
BENCHMARK(BM_Contrast)->Apply(thread_args);
BENCHMARK(BM_Toning)->Apply(thread_args);

}  // namespace

BENCHMARK_MAIN();
