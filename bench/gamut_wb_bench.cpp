// Pixels per second of the white balances, the gamut clip and mapping and
// the colour correction over a 24-megapixel scene (6000 x 4000), on one
// thread and on all threads, beside a plain memory pass that reads and
// rewrites the same planes. After the runs the ratio of each operation to
// the memory pass is printed.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "transform_bench_support.h"
#include "vivirovar/config_params.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using namespace vov_bench;
using Values = std::vector<std::pair<const char*, float>>;

// Reads b, e and f and rewrites e and f of every pixel: the least any of
// the operations can cost.
void MemoryPass(benchmark::State& state) {
    run_on_fresh_copies(state, [](vov::image::_internal_image& image) {
        tbb::parallel_for(tbb::blocked_range<int>(0, kHeight, 1), [&](const tbb::blocked_range<int>& rows) {
            for (int y = rows.begin(); y != rows.end(); ++y) {
                const float* b = image.channelb().row_begin(y);
                float* e = image.channele().row_begin(y);
                float* f = image.channelf().row_begin(y);
                for (int x = 0; x < kWidth; ++x) {
                    const float k = b[x] > 4.f ? 0.5f : 0.999f;
                    e[x] *= k;
                    f[x] *= k;
                }
            }
        });
    });
}

void Ours(benchmark::State& state, const char* name, Values values) {
    vov::configuration::_config_params params;
    for (const auto& [key, value] : values) params.set_float(std::string(name) + "." + key, value);
    const vov::transformation::_transform_driver driver;
    run_on_fresh_copies(state, [&](vov::image::_internal_image& image) {
        driver.run(name, image, params, vov::g_task_controller_dummy);
    });
}

const char* const kOps[] = {"wb-locus", "wb-bradford", "gamut-clip", "gamut-mapping",
                            "color-correction"};

void register_benchmarks() {
    const auto add = [](const char* label, auto fn, auto... args) {
        benchmark::RegisterBenchmark(label, fn, args...)
            ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("memory-pass", MemoryPass);
    add("wb-locus", Ours, "wb-locus", Values{{"dste", 0.05f}, {"dstf", 0.02f}});
    add("wb-bradford", Ours, "wb-bradford", Values{{"srce", 0.05f}, {"srcf", 0.02f}});
    add("gamut-clip", Ours, "gamut-clip", Values{});
    add("gamut-mapping", Ours, "gamut-mapping", Values{});
    add("color-correction", Ours, "color-correction",
        Values{{"e0", 0.1f}, {"e0n", 0.12f}, {"f1", -0.15f}, {"f1n", -0.1f}});
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* name : kOps) pairs.emplace_back(name, "memory-pass");
    return run_with_ratios(argc, argv, pairs);
}
