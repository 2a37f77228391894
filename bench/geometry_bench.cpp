// Geometry of a 24-megapixel internal image beside OpenCV on the same float
// planes (OpenCV in this benchmark only): halving (OpenCV INTER_AREA),
// enlarging by 150 % (INTER_CUBIC), rotating by 3 degrees (warpAffine,
// linear) and a quarter turn beside a plain copy of the three planes.
// Ours resample in linear light (a colour conversion in and out per pixel);
// OpenCV filters the stored numbers. Each figure is Mpx/s of the source.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "transform_bench_support.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/transform/impl/geometry.h"

namespace {

using namespace vov_bench;
using vov::image::_internal_image;
namespace tr = vov::transformation;

void BM_CopyThreePlanes(benchmark::State& state) {
    const auto& src = scene();
    auto dst = fresh_copy();
    tbb::task_arena arena(threads_of(state));
    const std::size_t n = std::size_t(kWidth) * kHeight;
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1 << 16), [&](const auto& r) {
                const std::size_t bytes = (r.end() - r.begin()) * sizeof(float);
                std::memcpy(dst->channelb().data() + r.begin(), src.channelb().data() + r.begin(), bytes);
                std::memcpy(dst->channele().data() + r.begin(), src.channele().data() + r.begin(), bytes);
                std::memcpy(dst->channelf().data() + r.begin(), src.channelf().data() + r.begin(), bytes);
            });
        });
        benchmark::DoNotOptimize(dst->channelb().data());
    }
    report_pixels(state);
}

void Ours_Halve(benchmark::State& state) {
    run_on_fresh_copies(state, [](_internal_image& i) {
        tr::resize_implementation(i, vov::g_task_controller_dummy, kWidth / 2, kHeight / 2);
    });
}
void Ours_Enlarge150(benchmark::State& state) {
    run_on_fresh_copies(state, [](_internal_image& i) {
        tr::resize_implementation(i, vov::g_task_controller_dummy, kWidth * 3 / 2, kHeight * 3 / 2);
    });
}
void Ours_Rotate3(benchmark::State& state) {
    run_on_fresh_copies(state, [](_internal_image& i) {
        tr::rotate_arbitrary_implementation(i, vov::g_task_controller_dummy, 3.f * 0.017453292f);
    });
}
void Ours_QuarterTurn(benchmark::State& state) {
    run_on_fresh_copies(state, [](_internal_image& i) { tr::rotate_cw_implementation(i, vov::g_task_controller_dummy); });
}

// OpenCV over the three planes of the same image.
template <class Op>
void run_opencv(benchmark::State& state, Op op) {
    const auto& src = scene();
    const cv::Mat planes[3] = {
        cv::Mat(kHeight, kWidth, CV_32FC1, const_cast<float*>(src.channelb().data())),
        cv::Mat(kHeight, kWidth, CV_32FC1, const_cast<float*>(src.channele().data())),
        cv::Mat(kHeight, kWidth, CV_32FC1, const_cast<float*>(src.channelf().data()))};
    cv::setNumThreads(threads_of(state));
    // The outputs are made by an untimed first call and written over by
    // every timed one, as ours come from the pool's blocks: the figure is
    // the filtering, not the kernel clearing fresh pages for it.
    cv::Mat out[3];
    for (int c = 0; c < 3; ++c) op(planes[c], out[c]);
    for (auto _ : state) {
        for (int c = 0; c < 3; ++c) op(planes[c], out[c]);
        benchmark::DoNotOptimize(out[0].data);
    }
    cv::setNumThreads(-1);
    report_pixels(state);
}

void OpenCV_Halve(benchmark::State& state) {
    run_opencv(state, [](const cv::Mat& in, cv::Mat& out) {
        cv::resize(in, out, cv::Size(kWidth / 2, kHeight / 2), 0, 0, cv::INTER_AREA);
    });
}
void OpenCV_Enlarge150(benchmark::State& state) {
    run_opencv(state, [](const cv::Mat& in, cv::Mat& out) {
        cv::resize(in, out, cv::Size(kWidth * 3 / 2, kHeight * 3 / 2), 0, 0, cv::INTER_CUBIC);
    });
}
void OpenCV_Rotate3(benchmark::State& state) {
    run_opencv(state, [](const cv::Mat& in, cv::Mat& out) {
        const double a = 3.0 * CV_PI / 180.0;
        const cv::Size canvas(int(std::ceil(kWidth * std::cos(a) + kHeight * std::sin(a))),
                              int(std::ceil(kWidth * std::sin(a) + kHeight * std::cos(a))));
        cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(kWidth / 2.f, kHeight / 2.f), 3.0, 1.0);
        m.at<double>(0, 2) += (canvas.width - kWidth) / 2.0;
        m.at<double>(1, 2) += (canvas.height - kHeight) / 2.0;
        cv::warpAffine(in, out, m, canvas, cv::INTER_LINEAR);
    });
}

void register_benchmarks() {
    const auto add = [](const char* name, auto fn) {
        benchmark::RegisterBenchmark(name, fn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("CopyThreePlanes", BM_CopyThreePlanes);
    add("Ours_Halve", Ours_Halve);
    add("OpenCV_Halve", OpenCV_Halve);
    add("Ours_Enlarge150", Ours_Enlarge150);
    add("OpenCV_Enlarge150", OpenCV_Enlarge150);
    add("Ours_Rotate3", Ours_Rotate3);
    add("OpenCV_Rotate3", OpenCV_Rotate3);
    add("Ours_QuarterTurn", Ours_QuarterTurn);
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    return run_with_ratios(argc, argv,
                           {{"Ours_Halve", "OpenCV_Halve"},
                            {"Ours_Enlarge150", "OpenCV_Enlarge150"},
                            {"Ours_Rotate3", "OpenCV_Rotate3"},
                            {"Ours_QuarterTurn", "CopyThreePlanes"}});
}
