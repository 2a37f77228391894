// Local contrast and shadow/highlight on a 24-megapixel internal image,
// beside OpenCV's GaussianBlur of one float plane at the same radius
// (OpenCV in this benchmark only): the goal is a whole operation in no more
// time than OpenCV takes to blur one plane.

#include <benchmark/benchmark.h>

#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "transform_bench_support.h"
#include "vivirovar/config_params.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using namespace vov_bench;

constexpr float kRadius = 20.f;

void Ours(benchmark::State& state, const char* name,
          std::vector<std::pair<const char*, float>> values) {
    vov::configuration::_config_params params;
    for (const auto& [key, value] : values) params.set_float(std::string(name) + "." + key, value);
    const vov::transformation::_transform_driver driver;
    run_on_fresh_copies(state, [&](vov::image::_internal_image& image) {
        driver.run(name, image, params, vov::g_task_controller_dummy);
    });
}

void OpenCV_GaussianBlur(benchmark::State& state) {
    const auto& src = scene();
    const cv::Mat b(kHeight, kWidth, CV_32FC1, const_cast<float*>(src.channelb().data()));
    cv::setNumThreads(threads_of(state));
    cv::Mat out;
    for (auto _ : state) {
        // The library's Gaussian at radius r weighs offset i by
        // exp(-i^2 / (r + 0.5)^2): sigma (r + 0.5) / sqrt 2, cut at 2.146 (r + 0.5).
        const double L = kRadius + 0.5;
        const int half = int(std::ceil(2.1459660 * L));
        cv::GaussianBlur(b, out, cv::Size(2 * half + 1, 2 * half + 1), L / std::sqrt(2.0));
        benchmark::DoNotOptimize(out.data);
    }
    cv::setNumThreads(-1);
    report_pixels(state);
}

using Params = std::vector<std::pair<const char*, float>>;

// The operations measured, those of one family with the same parameters.
struct Family {
    std::vector<const char*> names;
    Params params;
};

const std::vector<Family>& families() {
    static const std::vector<Family> all = {
        {{"local-contrast", "2local-contrast", "3local-contrast"},
         {{"radius", kRadius}, {"gamma", 1.5f}}},
        {{"shadow-highlight"},
         {{"radius", kRadius}, {"shadow", 0.6f}, {"highlight", 1.3f}, {"Binvariant", 1.f}}},
        {{"2shadow-highlight2", "3shadow-highlight2"},
         {{"radius", kRadius},
          {"shadow", 0.6f},
          {"highlight", 1.3f},
          {"shadow-threshold", 0.6f},
          {"highlight-threshold", 2.f}}},
    };
    return all;
}

constexpr const char* kPeer = "OpenCV_GaussianBlur";

void register_benchmarks() {
    const auto add = [](const char* label, auto fn, auto... args) {
        benchmark::RegisterBenchmark(label, fn, args...)
            ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add(kPeer, OpenCV_GaussianBlur);
    for (const Family& family : families())
        for (const char* name : family.names) add(name, Ours, name, family.params);
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Family& family : families())
        for (const char* name : family.names) pairs.emplace_back(name, kPeer);
    return run_with_ratios(argc, argv, std::move(pairs));
}
