// The noise-reduction filters on a 24-megapixel internal image, beside
// OpenCV's bilateralFilter (d = 15, the same 15 x 15 reach as radius 3) on
// the same data (OpenCV in this benchmark only): brightness against one
// float plane, colour against the three planes interleaved. The goal is at
// least OpenCV's speed on all threads.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "transform_bench_support.h"
#include "vivirovar/config_params.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using namespace vov_bench;

constexpr float kRadius = 3.f;
constexpr float kSigma = 8.f;

// The weights of the library's filters as OpenCV's Gaussians:
// exp(-d^2 / r^2) and exp(-16 (0.3 db)^2 / s^2), s = sigma / 100.
const double kSigmaSpace = kRadius / std::sqrt(2.0);
const double kSigmaColour = kSigma * 0.01 / (0.3 * std::sqrt(32.0));

void Ours(benchmark::State& state, const char* name) {
    vov::configuration::_config_params params;
    params.set_float(std::string(name) + ".radius", kRadius);
    params.set_float(std::string(name) + ".sigma", kSigma);
    const vov::transformation::_transform_driver driver;
    run_on_fresh_copies(state, [&](vov::image::_internal_image& image) {
        driver.run(name, image, params, vov::g_task_controller_dummy);
    });
}

void OpenCV_bilateral(benchmark::State& state, int channels) {
    const auto& src = scene();
    const cv::Mat b(kHeight, kWidth, CV_32FC1, const_cast<float*>(src.channelb().data()));
    const cv::Mat e(kHeight, kWidth, CV_32FC1, const_cast<float*>(src.channele().data()));
    const cv::Mat f(kHeight, kWidth, CV_32FC1, const_cast<float*>(src.channelf().data()));
    cv::Mat in;
    if (channels == 1)
        in = b;
    else
        cv::merge(std::vector<cv::Mat>{b, e, f}, in);
    cv::setNumThreads(threads_of(state));
    cv::Mat out;
    for (auto _ : state) {
        cv::bilateralFilter(in, out, 15, kSigmaColour, kSigmaSpace);
        benchmark::DoNotOptimize(out.data);
    }
    cv::setNumThreads(-1);
    report_pixels(state);
}

void register_benchmarks() {
    const auto add = [](const char* label, auto fn, auto arg) {
        benchmark::RegisterBenchmark(label, fn, arg)
            ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("OpenCV_bilateralFilter_1ch", OpenCV_bilateral, 1);
    add("OpenCV_bilateralFilter_3ch", OpenCV_bilateral, 3);
    add("nr-brightness", Ours, "nr-brightness");
    add("nr-chromatic", Ours, "nr-chromatic");
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    return run_with_ratios(argc, argv,
                           {{"nr-brightness", "OpenCV_bilateralFilter_1ch"},
                            {"nr-chromatic", "OpenCV_bilateralFilter_3ch"}});
}
