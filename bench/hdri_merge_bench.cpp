// The bitmap HDR merge of three bracketed 24-megapixel frames (x1, x4, x16,
// 8-bit linear, clipped), already decoded in memory, beside OpenCV's
// MergeDebevec with its linear response on the same frames (OpenCV in this
// benchmark only). Both run on all threads; both are timed from the 8-bit
// frames to the float result. After the runs, each reports the median and
// 90th-percentile relative error of its samples against the scene's
// radiance, after one common scale factor (the median ratio) is divided out.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "picture_size.h"
#include "quiet_stdout.h"
#include "radiance_error.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/task_controller.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kWidth;
constexpr std::size_t kSamples = std::size_t(kWidth) * kHeight * 3;
constexpr float kGains[3] = {1.f, 4.f, 16.f};

using vov::image::_bitmap_image_common;
using vov::image::_bitmap_image_uint8;

// The scene (radiance over 12 stops across the width, textured, coloured)
// and its three 8-bit frames, as library bitmaps and as OpenCV matrices.
struct Bracket {
    std::vector<float> radiance = vov_bench::bracket_radiance(kWidth, kHeight, 12.f);
    std::vector<std::unique_ptr<_bitmap_image_uint8>> frames;
    std::vector<cv::Mat> mats;

    Bracket() {
        for (float gain : kGains) {
            frames.emplace_back(new _bitmap_image_uint8(new vov::image::_bitmap_image_meta(
                kWidth, kHeight, vov::color::_colorspace_sRGB::create(false))));
            mats.emplace_back(kHeight, kWidth, CV_8UC3);
            unsigned char* ours = frames.back()->get_raster().data();
            unsigned char* theirs = mats.back().ptr<unsigned char>();
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, kSamples, 1 << 16),
                              [&](const auto& r) {
                                  for (std::size_t i = r.begin(); i != r.end(); ++i) {
                                      const float v = std::min(radiance[i] * gain, 1.f);
                                      ours[i] = theirs[i] = (unsigned char)std::lround(v * 255.f);
                                  }
                              });
        }
    }
};

const Bracket& bracket() {
    static const Bracket b;
    return b;
}

// Median and 90th percentile of |sample / radiance / s - 1| over every 7th
// sample, s being the median ratio.
void report_error(benchmark::State& state, const float* result) {
    const auto& truth = bracket().radiance;
    std::vector<float> ratio;
    ratio.reserve(kSamples / 7 + 1);
    for (std::size_t i = 0; i < kSamples; i += 7) ratio.push_back(result[i] / truth[i]);
    vov_bench::report_radiance_error(state, std::move(ratio));
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}

void Ours_MergeNonraw(benchmark::State& state) {
    const Bracket& b = bracket();
    std::unique_ptr<vov::image::_generic_image> result;
    const vov_bench::QuietStdout quiet;  // the merge's diagnostic lines
    for (auto _ : state) {
        result.reset();
        std::vector<vov::hdri::_merge_raster> series;
        for (const auto& frame : b.frames)
            series.emplace_back(vov::hdri::_merge_raster::linear_raster(
                *frame, L"frame", vov::g_task_controller_dummy));
        result.reset(vov::hdri::HDRi_merge_series(series, vov::g_task_controller_dummy, false));
    }
    report_error(state,
                 dynamic_cast<_bitmap_image_common<float>&>(*result).get_raster().data());
}

void OpenCV_MergeDebevecLinear(benchmark::State& state) {
    const Bracket& b = bracket();
    const std::vector<float> times(std::begin(kGains), std::end(kGains));
    cv::Mat result;
    const cv::Ptr<cv::MergeDebevec> merge = cv::createMergeDebevec();
    for (auto _ : state) merge->process(b.mats, result, times);  // empty response: linear
    report_error(state, result.ptr<float>());
}

BENCHMARK(Ours_MergeNonraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(OpenCV_MergeDebevecLinear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
