// Throughput of the averaging filters over a 24-megapixel plane: the
// Gaussian at radius 3 (full resolution), 10 and 50 (reduced grids), the
// edge-aware average at full resolution and the fast edge-aware average
// with the settings of the highlight wand (radius 50, sigma 3, threshold
// 0.1, grid radius 10), on one thread and on all threads of the library's
// pool. Beside them OpenCV on the same plane: a 7-tap Gaussian and the
// bilateral filter with a 15-pixel window. Before the runs, the first call
// of each of our filters in the process is timed on its own (cold: fresh
// memory); the runs that follow are warm. After the runs the ratio of each
// pair (ours / OpenCV) is printed.

#include <benchmark/benchmark.h>

#include "picture_size.h"
#include "ratio_reporter.h"
#include <tbb/global_control.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vivirovar/average.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/threads.h"

namespace {

using vov::image::_raster_channel;

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;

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

// The same plane for OpenCV (a copy, so that its memory is its own).
const cv::Mat& cv_source() {
    static const cv::Mat mat = [] {
        cv::Mat m(kHeight, kWidth, CV_32F);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(m.ptr<float>(y), source().row_begin(y), sizeof(float) * kWidth);
        return m;
    }();
    return mat;
}

// Threads: the argument 1, or 0 for all the pool has.
std::optional<tbb::global_control> limit(const benchmark::State& state) {
    if (state.range(0) == 1)
        return std::optional<tbb::global_control>(std::in_place,
                                                  tbb::global_control::max_allowed_parallelism, 1);
    return std::nullopt;
}

void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
    state.counters["Mpx/s"] =
        benchmark::Counter(kPixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// Our filters, each run once per call.
void gauss(float radius) {
    vov::image::_gauss_average g(source(), vov::g_task_controller_dummy, radius);
    benchmark::DoNotOptimize(g.data());
}
void edge_aware() {
    vov::image::_advanced_average a(source(), vov::g_task_controller_dummy, 2.f, 0.5f);
    benchmark::DoNotOptimize(a.data());
}
void fast_edge_aware() {
    vov::image::_fast_advanced_average a(source(), vov::g_task_controller_dummy, 50.f, 3.f, 0.1f,
                                         10.f);
    benchmark::DoNotOptimize(a.data());
}

void GaussAverage(benchmark::State& state, float radius) {
    source();
    const auto pool = limit(state);
    for (auto _ : state) gauss(radius);
    report(state);
}

void AdvancedAverage(benchmark::State& state) {
    source();
    const auto pool = limit(state);
    for (auto _ : state) edge_aware();
    report(state);
}

void FastAdvancedAverage(benchmark::State& state) {
    source();
    const auto pool = limit(state);
    for (auto _ : state) fast_edge_aware();
    report(state);
}

// OpenCV's threads follow the argument the same way.
struct CvThreads {
    explicit CvThreads(const benchmark::State& state) {
        cv::setNumThreads(state.range(0) == 1 ? 1 : -1);
    }
    ~CvThreads() { cv::setNumThreads(-1); }
};

// A 7-tap Gaussian with the sigma of our radius 3 (weights exp(-i^2 / 3.5^2)).
void CvGaussian7(benchmark::State& state) {
    const cv::Mat& src = cv_source();
    const CvThreads threads(state);
    // Memory of the result's size, already touched: the runs are warm.
    cv::Mat dst = src.clone();
    for (auto _ : state) {
        cv::GaussianBlur(src, dst, cv::Size(7, 7), 3.5 / std::sqrt(2.0), 0.0, cv::BORDER_REFLECT);
        benchmark::DoNotOptimize(dst.data);
    }
    report(state);
}

// The bilateral filter over a 15-pixel window, with the spatial and range
// sigmas of our edge-aware average at radius 2, sigma 0.5.
void CvBilateral15(benchmark::State& state) {
    const cv::Mat& src = cv_source();
    const CvThreads threads(state);
    // Memory of the result's size, already touched: the runs are warm.
    cv::Mat dst = src.clone();
    for (auto _ : state) {
        cv::bilateralFilter(src, dst, 15, 0.5 / std::sqrt(2.0), 2.5 / std::sqrt(2.0));
        benchmark::DoNotOptimize(dst.data);
    }
    report(state);
}

void register_benchmarks() {
    const auto add = [](const char* name, auto fn, auto... args) {
        benchmark::RegisterBenchmark(name, fn, args...)
            ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("GaussAverage3", GaussAverage, 3.f);
    add("CvGaussian7", CvGaussian7);
    add("GaussAverage10", GaussAverage, 10.f);
    add("GaussAverage50", GaussAverage, 50.f);
    add("AdvancedAverage", AdvancedAverage);
    add("CvBilateral15", CvBilateral15);
    add("FastAdvancedAverage", FastAdvancedAverage);
}

// The first call of each filter in the process, on all threads, in Mpix/s.
std::map<std::string, double> cold_rates() {
    source();
    std::map<std::string, double> rates;
    const auto time = [&](const char* name, auto&& run) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rates[name] = kPixels * 1e-6 / s;
    };
    time("GaussAverage3/0", [] { gauss(3.f); });
    time("AdvancedAverage/0", [] { edge_aware(); });
    return rates;
}

}  // namespace

int main(int argc, char** argv) {
    vov_bench::RatioReporter reporter(
        {{"GaussAverage3", "CvGaussian7"}, {"AdvancedAverage", "CvBilateral15"}}, "OpenCV",
        cold_rates());
    register_benchmarks();
    return vov_bench::run_with_ratios(argc, argv, reporter);
}
