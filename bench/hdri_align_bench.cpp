// The shift-and-rotate alignment of the bitmap merge on two 24-megapixel
// frames (float, linear RGB), beside OpenCV's AlignMTB shift search on the
// same pair as 8-bit grey images (OpenCV in this benchmark only; the grey
// images are made before the timing). On one thread "/1" and on all "/0".
// The scene is a dark, wavy ground with isolated soft spots; the second frame
// shows it moved by (+6, -4). Each run reports its shift's distance from
// the true one ("err_px"); after the runs the same comparison is printed
// for a pair moved by a fraction of a pixel, which AlignMTB's whole-pixel
// search cannot reach.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "picture_size.h"
#include "quiet_stdout.h"
#include "ratio_reporter.h"
#include "thread_limit.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/hdrimerge/nonraw/motion-shift-rotate.h"
#include "vivirovar/task_controller.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kWidth;
constexpr float kShiftX = 6.f, kShiftY = -4.f;
constexpr float kFractionX = 6.4f, kFractionY = -3.7f;

using vov::image::_bitmap_image_common;

// A dark ground (0.01 to 0.05, in broad waves that give AlignMTB's
// median-threshold bitmaps their shapes) with one soft spot of radius 5 per
// 40 x 40 cell.
float scene(float x, float y) {
    constexpr float cell = 40.f, radius = 5.f;
    const int gx = int(std::floor(x / cell));
    const int gy = int(std::floor(y / cell));
    float v = 0.03f + 0.02f * std::sin(x / 97.f + std::sin(y / 131.f)) * std::cos(y / 73.f);
    for (int j = gy - 1; j <= gy + 1; ++j)
        for (int i = gx - 1; i <= gx + 1; ++i) {
            const unsigned m = ((unsigned(i) * 73856093u) ^ (unsigned(j) * 19349663u)) * 2654435761u;
            const float dx = x - (float(i) + 0.2f + 0.6f * float((m >> 8) & 1023u) / 1023.f) * cell;
            const float dy = y - (float(j) + 0.2f + 0.6f * float((m >> 18) & 1023u) / 1023.f) * cell;
            const float d2 = (dx * dx + dy * dy) / (radius * radius);
            if (d2 < 1.f) v += (0.6f + 0.4f * float(m & 255u) / 255.f) * (1.f - d2) * (1.f - d2);
        }
    return std::min(v, 1.f);
}

// The frame showing the scene moved by (tx, ty): pixel q shows q + t.
void render(_bitmap_image_common<float>& img, cv::Mat& grey, float tx, float ty) {
    float* data = img.get_raster().data();
    tbb::parallel_for(tbb::blocked_range<int>(0, kHeight), [&](const tbb::blocked_range<int>& r) {
        for (int y = r.begin(); y != r.end(); ++y) {
            unsigned char* g = grey.ptr<unsigned char>(y);
            for (int x = 0; x < kWidth; ++x) {
                const float v = scene(float(x) + tx, float(y) + ty);
                float* p = data + (std::ptrdiff_t(y) * kWidth + x) * 3;
                p[0] = v, p[1] = 0.8f * v, p[2] = 0.6f * v;
                g[x] = (unsigned char)std::lround(255.f * std::sqrt(v));
            }
        }
    });
}

struct Pair {
    std::unique_ptr<_bitmap_image_common<float>> hi, lo;
    cv::Mat hi_grey = cv::Mat(kHeight, kWidth, CV_8UC1);
    cv::Mat lo_grey = cv::Mat(kHeight, kWidth, CV_8UC1);
    float tx = 0.f, ty = 0.f;

    Pair() {
        for (auto* f : {&hi, &lo})
            f->reset(new _bitmap_image_common<float>(new vov::image::_bitmap_image_meta(
                kWidth, kHeight, vov::color::_colorspace_sRGB::create(false))));
        render(*hi, hi_grey, 0.f, 0.f);
        move(kShiftX, kShiftY);
    }
    void move(float x, float y) {
        render(*lo, lo_grey, x, y);
        tx = x, ty = y;
    }
};

Pair& pair() {
    static Pair p;
    return p;
}

// The shift each side finds; ours from the float frames, AlignMTB's from
// the grey ones.
std::pair<float, float> ours(const Pair& p) {
    const vov_bench::QuietStdout quiet;  // the estimation's diagnostic line
    const vov::hdri::_plane_motion_shift_rotate motion(*p.hi, *p.lo, 0.1f, 0.3f,
                                                       vov::g_task_controller_dummy);
    return {motion.tx(), motion.ty()};
}
std::pair<float, float> alignmtb(const Pair& p) {
    const cv::Ptr<cv::AlignMTB> mtb = cv::createAlignMTB();
    const cv::Point s = mtb->calculateShift(p.hi_grey, p.lo_grey);
    return {float(s.x), float(s.y)};
}

float error(const Pair& p, std::pair<float, float> s) {
    return std::hypot(s.first - p.tx, s.second - p.ty);
}

struct CvThreads {
    explicit CvThreads(const benchmark::State& state) {
        cv::setNumThreads(state.range(0) == 1 ? 1 : -1);
    }
    ~CvThreads() { cv::setNumThreads(-1); }
};

void report(benchmark::State& state, float err) {
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
    state.counters["err_px"] = err;
}

void Ours_AlignShiftRotate(benchmark::State& state) {
    const Pair& p = pair();
    const auto pool = vov_bench::thread_limit(state);
    std::pair<float, float> s;
    for (auto _ : state) s = ours(p);
    report(state, error(p, s));
}

void OpenCV_AlignMTB(benchmark::State& state) {
    const Pair& p = pair();
    const CvThreads threads(state);
    std::pair<float, float> s;
    for (auto _ : state) s = alignmtb(p);
    report(state, error(p, s));
}

BENCHMARK(Ours_AlignShiftRotate)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCV_AlignMTB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    vov_bench::RatioReporter reporter({{"Ours_AlignShiftRotate", "OpenCV_AlignMTB"}}, "OpenCV");
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).starts_with("--benchmark_list_tests"))
            return vov_bench::run_with_ratios(argc, argv, reporter);
    const int status = vov_bench::run_with_ratios(argc, argv, reporter);
    if (status != 0) return status;
    Pair& p = pair();
    for (const auto& [x, y] : {std::pair{kShiftX, kShiftY}, std::pair{kFractionX, kFractionY}}) {
        p.move(x, y);
        const auto a = ours(p);
        const auto b = alignmtb(p);
        std::printf(
            "shift (%+.2f, %+.2f): ours (%+.3f, %+.3f) off by %.3f px, AlignMTB (%+.0f, %+.0f) off "
            "by %.3f px\n",
            x, y, a.first, a.second, error(p, a), b.first, b.second, error(p, b));
    }
    return 0;
}
