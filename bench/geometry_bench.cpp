// Geometry of a 24-megapixel internal image beside OpenCV on the same float
// planes (OpenCV in this benchmark only): halving (OpenCV INTER_AREA),
// enlarging by 150 % (INTER_CUBIC), rotating by 3 degrees (warpAffine,
// linear) and a quarter turn beside a plain copy of the three planes.
// Ours resample in linear light (a colour conversion in and out per pixel);
// OpenCV filters the stored numbers. Each figure is Mpx/s of the source.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/transform/impl/geometry.h"

namespace {

using vov::image::_internal_image;
using vov::image::_internal_image_meta;
namespace tr = vov::transformation;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr float kB0 = 0.5f;

const _internal_image& source() {
    static const std::unique_ptr<_internal_image> image = [] {
        vov::init();
        auto img = std::make_unique<_internal_image>(new _internal_image_meta(kWidth, kHeight, kB0));
        for (int y = 0; y < kHeight; ++y) {
            float* b = img->channelb().row_begin(y);
            float* e = img->channele().row_begin(y);
            float* f = img->channelf().row_begin(y);
            for (int x = 0; x < kWidth; ++x) {
                b[x] = 0.3f + 0.6f * std::fabs(std::sin(0.002f * float(x) + 0.001f * float(y))) +
                       0.02f * float((x * 7919 + y * 104729) % 101) / 101.f;
                e[x] = 0.2f * std::sin(0.0013f * float(y));
                f[x] = 0.2f * std::cos(0.0017f * float(x));
            }
        }
        return img;
    }();
    return *image;
}

std::unique_ptr<_internal_image> fresh_copy() {
    const auto& src = source();
    auto img = std::make_unique<_internal_image>(new _internal_image_meta(kWidth, kHeight, kB0));
    img->resize_raster(kWidth, kHeight, src.channelb(), src.channele(), src.channelf());
    return img;
}

void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}

// Threads: the argument is 1, or 0 for all the machine has.
int threads_of(const benchmark::State& state) {
    return state.range(0) == 1 ? 1 : int(tbb::info::default_concurrency());
}

template <class Op>
void run_ours(benchmark::State& state, Op op) {
    tbb::task_arena arena(threads_of(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto img = fresh_copy();
        state.ResumeTiming();
        arena.execute([&] { op(*img); });
        benchmark::DoNotOptimize(img->channelb().data());
        state.PauseTiming();
        img.reset();
        state.ResumeTiming();
    }
    report(state);
}

void BM_CopyThreePlanes(benchmark::State& state) {
    const auto& src = source();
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
    report(state);
}

void Ours_Halve(benchmark::State& state) {
    run_ours(state, [](_internal_image& i) {
        tr::resize_implementation(i, vov::g_task_controller_dummy, kWidth / 2, kHeight / 2);
    });
}
void Ours_Enlarge150(benchmark::State& state) {
    run_ours(state, [](_internal_image& i) {
        tr::resize_implementation(i, vov::g_task_controller_dummy, kWidth * 3 / 2, kHeight * 3 / 2);
    });
}
void Ours_Rotate3(benchmark::State& state) {
    run_ours(state, [](_internal_image& i) {
        tr::rotate_arbitrary_implementation(i, vov::g_task_controller_dummy, 3.f * 0.017453292f);
    });
}
void Ours_QuarterTurn(benchmark::State& state) {
    run_ours(state, [](_internal_image& i) { tr::rotate_cw_implementation(i, vov::g_task_controller_dummy); });
}

// OpenCV over the three planes of the same image.
template <class Op>
void run_opencv(benchmark::State& state, Op op) {
    const auto& src = source();
    const cv::Mat planes[3] = {
        cv::Mat(kHeight, kWidth, CV_32FC1, const_cast<float*>(src.channelb().data())),
        cv::Mat(kHeight, kWidth, CV_32FC1, const_cast<float*>(src.channele().data())),
        cv::Mat(kHeight, kWidth, CV_32FC1, const_cast<float*>(src.channelf().data()))};
    cv::setNumThreads(threads_of(state));
    for (auto _ : state) {
        cv::Mat out[3];
        for (int c = 0; c < 3; ++c) op(planes[c], out[c]);
        benchmark::DoNotOptimize(out[0].data);
    }
    cv::setNumThreads(-1);
    report(state);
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

// The pairs whose ratio (ours / peer) is printed after the table.
const std::pair<const char*, const char*> kPairs[] = {
    {"Ours_Halve", "OpenCV_Halve"},
    {"Ours_Enlarge150", "OpenCV_Enlarge150"},
    {"Ours_Rotate3", "OpenCV_Rotate3"},
    {"Ours_QuarterTurn", "CopyThreePlanes"},
};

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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) m_rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [ours, theirs] : kPairs)
            for (const char* arg : {"/1", "/0"}) {
                const auto a = m_rates.find(std::string(ours) + arg + "/real_time");
                const auto b = m_rates.find(std::string(theirs) + arg + "/real_time");
                if (a == m_rates.end() || b == m_rates.end() || b->second <= 0) continue;
                std::printf("%s vs %s (threads %s): %.2fx\n", ours, theirs,
                            arg[1] == '1' ? "1" : "all", a->second / b->second);
            }
    }

private:
    std::map<std::string, double> m_rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_benchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
