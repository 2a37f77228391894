#pragma once
// Shared by the transformation benchmarks: a 24-megapixel internal image of
// an HDR-like scene, fresh copies of it, the thread-count argument, and a
// reporter that prints, after the usual table, the ratio of each pair of
// runs (ours / peer) in items per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tbb/info.h>
#include <tbb/task_arena.h>

#include "picture_size.h"
#include "ratio_reporter.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/transform/init.h"

namespace vov_bench {

constexpr float kB0 = 0.5f;

// Smooth gradients with sharp steps and grain, b on both sides of 1, drawn
// on width x height pixels as if on the 24-megapixel frame.
inline std::unique_ptr<vov::image::_internal_image> make_scene(int width, int height) {
    static const bool initialised = [] {
        vov::init();
        vov::transformation::init();
        return true;
    }();
    (void)initialised;
    auto img = std::make_unique<vov::image::_internal_image>(
        new vov::image::_internal_image_meta(width, height, kB0));
    for (int yi = 0; yi < height; ++yi) {
        const int y = int(std::int64_t(yi) * kHeight / height);
        float* b = img->channelb().row_begin(yi);
        float* e = img->channele().row_begin(yi);
        float* f = img->channelf().row_begin(yi);
        for (int xi = 0; xi < width; ++xi) {
            const int x = int(std::int64_t(xi) * kWidth / width);
            const float step = ((x / 700 + y / 500) % 2) ? 1.5f : 0.f;
            b[xi] = 0.3f + 0.6f * std::fabs(std::sin(0.002f * float(x) + 0.001f * float(y))) +
                    step + 0.02f * float((x * 7919 + y * 104729) % 101) / 101.f;
            e[xi] = 0.2f * std::sin(0.0013f * float(y));
            f[xi] = 0.2f * std::cos(0.0017f * float(x));
        }
    }
    return img;
}

// The scene at width x height, made once per size.
inline const vov::image::_internal_image& scene(int width = kWidth, int height = kHeight) {
    static std::map<std::pair<int, int>, std::unique_ptr<vov::image::_internal_image>> scenes;
    auto& img = scenes[{width, height}];
    if (!img) img = make_scene(width, height);
    return *img;
}

inline std::unique_ptr<vov::image::_internal_image> fresh_copy(int width = kWidth,
                                                               int height = kHeight) {
    const auto& src = scene(width, height);
    auto img = std::make_unique<vov::image::_internal_image>(
        new vov::image::_internal_image_meta(width, height, kB0));
    img->resize_raster(width, height, src.channelb(), src.channele(), src.channelf());
    return img;
}

inline void report_pixels(benchmark::State& state, std::int64_t pixels = kPixels) {
    state.SetItemsProcessed(state.iterations() * pixels);
}

// The benchmark argument is 1, or 0 for all the machine has.
inline int threads_of(const benchmark::State& state) {
    return state.range(0) == 1 ? 1 : int(tbb::info::default_concurrency());
}

// Times op on a fresh copy of the scene per iteration (the copy is not
// timed), on as many threads as the argument says.
template <class Op>
void run_on_fresh_copies(benchmark::State& state, Op op, int width = kWidth, int height = kHeight) {
    tbb::task_arena arena(threads_of(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto img = fresh_copy(width, height);
        state.ResumeTiming();
        arena.execute([&] { op(*img); });
        benchmark::DoNotOptimize(img->channelb().data());
        state.PauseTiming();
        img.reset();
        state.ResumeTiming();
    }
    report_pixels(state, std::int64_t(width) * height);
}

// Runs the registered benchmarks and prints the ratio of each pair of runs
// (ours / peer) after the table.
inline int run_with_ratios(int argc, char** argv,
                           std::vector<std::pair<std::string, std::string>> pairs) {
    RatioReporter reporter(std::move(pairs), "the peer");
    return run_with_ratios(argc, argv, reporter);
}

}  // namespace vov_bench
