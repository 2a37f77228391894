// The automatic tone mappings on a 24-megapixel HDR scene, on one thread
// and on all: the goal is under half a second each on all threads. There is
// no peer library for these; the figures are times per call.

#include <benchmark/benchmark.h>

#include "transform_bench_support.h"
#include "vivirovar/config_params.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using namespace vov_bench;

void Wand(benchmark::State& state, const char* name) {
    const vov::transformation::_transform_driver driver;
    const vov::configuration::_config_params defaults;
    run_on_fresh_copies(state, [&](vov::image::_internal_image& image) {
        driver.run(name, image, defaults, vov::g_task_controller_dummy);
    });
}

void register_benchmarks() {
    for (const char* name : {"wand-contrast", "2wand-contrast", "3wand-contrast", "wand-highlights",
                             "wand-shl", "2wand-shl", "3wand-shl"})
        benchmark::RegisterBenchmark(name, Wand, name)
            ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    return run_with_ratios(argc, argv, {});
}
