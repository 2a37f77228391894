// Every transformation the driver offers, run by name on a 24-megapixel HDR
// scene with settings that make it do its work, on one thread and on all:
// the goal is under half a second each on all threads. There is no peer;
// the figures are times per call, the mean of a few. A transformation
// registered without a row below is still measured, with its defaults, so
// that none goes unmeasured.

#include <benchmark/benchmark.h>

#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "transform_bench_support.h"
#include "vivirovar/config_params.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using namespace vov_bench;
using Settings = std::vector<std::pair<const char*, float>>;

// Calls per run, each on a fresh copy (not timed): a fixed count, since the
// copy of the scene outweighs the quickest transformations many times.
constexpr int kCalls = 3;

// Settings of those whose defaults leave the image as it is.
const std::map<std::string, Settings>& settings() {
    static const std::map<std::string, Settings> all = {
        {"local-contrast", {{"radius", 20.f}, {"gamma", 1.5f}}},
        {"2local-contrast", {{"radius", 20.f}, {"gamma", 1.5f}}},
        {"3local-contrast", {{"radius", 20.f}, {"gamma", 1.5f}}},
        {"shadow-highlight", {{"shadow", 0.6f}, {"highlight", 1.3f}, {"Binvariant", 1.f}}},
        {"2shadow-highlight", {{"shadow", 0.6f}, {"highlight", 1.3f}, {"Binvariant", 1.f}}},
        {"3shadow-highlight", {{"shadow", 0.6f}, {"highlight", 1.3f}, {"Binvariant", 1.f}}},
        {"shadow-highlight2", Settings{{"shadow", 0.6f}, {"highlight", 1.3f}, {"shadow-threshold", 0.6f}, {"highlight-threshold", 2.f}}},
        {"2shadow-highlight2", Settings{{"shadow", 0.6f}, {"highlight", 1.3f}, {"shadow-threshold", 0.6f}, {"highlight-threshold", 2.f}}},
        {"3shadow-highlight2", Settings{{"shadow", 0.6f}, {"highlight", 1.3f}, {"shadow-threshold", 0.6f}, {"highlight-threshold", 2.f}}},
        {"black-pipette", {{"B", 0.05f}, {"e", 0.01f}, {"f", -0.01f}}},
        {"gray-pipette", {{"B", 0.8f}, {"e", 0.03f}, {"f", -0.02f}}},
        {"white-pipette", {{"B", 1.2f}, {"e", 0.03f}, {"f", -0.02f}}},
        {"bleaching-absolute", {{"white", 0.5f}}},
        {"bleaching-baverage", {{"white", 0.5f}}},
        {"bleaching-relative", {{"white", 0.5f}}},
        {"brightness", {{"EV", 0.5f}}},
        {"chroma", {{"gain", 1.3f}}},
        {"color-correction", {{"e0", 0.1f}, {"f0", 0.05f}, {"e0n", 0.12f}, {"f0n", 0.05f}}},
        {"color-equalizer", {{"gain1", 1.3f}, {"gain4", 0.8f}}},
        {"contrast", {{"gamma", 1.3f}}},
        {"crop", {{"left", 500.f}, {"top", 400.f}, {"right", 5500.f}, {"bottom", 3600.f}}},
        {"hue", {{"angle", 10.f}}},
        {"resize", {{"width", 4000.f}, {"height", 2667.f}}},
        {"rotate", {{"angle", 3.f}}},
        {"toning", {{"e", 0.02f}, {"f", -0.01f}}},
        {"wb-bradford", {{"srce", 0.02f}, {"srcf", 0.01f}}},
        {"wb-locus", {{"srce", 0.02f}, {"srcf", 0.01f}}},
    };
    return all;
}

void Run(benchmark::State& state, const std::string& name, const Settings& values) {
    const vov::transformation::_transform_driver driver;
    vov::configuration::_config_params params;
    const auto schema = driver.get_schema();
    const auto& node = schema.get_subnode(name);
    for (const auto& [key, value] : values) {
        const std::string full = name + "." + key;
        if (node.get_param(key).type == vov::configuration::_config_node::vt_int)
            params.set_int(full, int(value));
        else
            params.set_float(full, value);
    }
    try {
        run_on_fresh_copies(state, [&](vov::image::_internal_image& image) {
            driver.run(name, image, params, vov::g_task_controller_dummy);
        });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void register_benchmarks() {
    make_scene(16, 16);  // registers the transformations
    const auto schema = vov::transformation::_transform_driver().get_schema();
    static const Settings kDefaults;
    for (const auto& [name, node] : schema.get_subnodes()) {
        const auto it = settings().find(name);
        benchmark::RegisterBenchmark(name.c_str(), Run, name,
                                     it == settings().end() ? kDefaults : it->second)
            ->Arg(1)
            ->Arg(0)
            ->Iterations(kCalls)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
