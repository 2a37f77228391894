// The automatic tone mappings on a 24-megapixel HDR scene, on one thread
// and on all: the goal is under half a second each on all threads. There is
// no peer library for these; the figures are times per call. Each runs
// once more on a 6-megapixel scene of the same picture, and the ratio of
// the two rates in pixels per second is printed: 1 when the cost grows
// linearly with the pixel count, 0.25 when it grows with its square.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "transform_bench_support.h"
#include "vivirovar/config_params.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using namespace vov_bench;

constexpr int kSmallWidth = kWidth / 2;
constexpr int kSmallHeight = kHeight / 2;
constexpr const char* kSmall = "@6MP";

void Wand(benchmark::State& state, const char* name, int width, int height) {
    const vov::transformation::_transform_driver driver;
    const vov::configuration::_config_params defaults;
    run_on_fresh_copies(
        state,
        [&](vov::image::_internal_image& image) {
            driver.run(name, image, defaults, vov::g_task_controller_dummy);
        },
        width, height);
}

constexpr const char* kNames[] = {"wand-contrast", "2wand-contrast", "3wand-contrast",
                                  "wand-highlights", "wand-shl", "2wand-shl", "3wand-shl"};

void register_benchmarks() {
    for (const char* name : kNames) {
        benchmark::RegisterBenchmark(name, Wand, name, kWidth, kHeight)
            ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string(name) + kSmall).c_str(), Wand, name, kSmallWidth,
                                     kSmallHeight)
            ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* name : kNames) pairs.emplace_back(name, std::string(name) + kSmall);
    RatioReporter reporter(std::move(pairs), "the rate at 6 MP");
    return run_with_ratios(argc, argv, reporter);
}
