// The raw HDR merge of three bracketed 24-megapixel frames (1/500, 1/125 and
// 1/30 s at f/8 and ISO 100), developed and in memory, on all threads of the
// library's pool, unaligned and aligned; beside OpenCV's MergeDebevec with
// its linear response on the same frames as 8-bit images (OpenCV in this
// benchmark only). The frames are copied afresh before each run, outside
// the timing (the merge works in place), and each benchmark merges once
// untimed before its runs. After the runs each reports the
// median and 90th-percentile relative error of its samples against the
// scene's radiance, after one common scale factor is divided out.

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
#include "radiance_error.h"
#include "ratio_reporter.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/hdrimerge/raw/merge.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/threads.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kWidth;
constexpr std::size_t kSamples = std::size_t(kWidth) * kHeight * 3;
// Shutter times as printed and the exact stops they stand for.
constexpr float kShutters[3] = {1.f / 500, 1.f / 125, 1.f / 30};
constexpr float kGains[3] = {0.8f, 3.2f, 12.8f};

using vov::image::_bitmap_image_common;

// The scene (radiance over 10 stops across the width, textured, coloured),
// its developed frames and their 8-bit copies for OpenCV.
struct Bracket {
    std::vector<float> radiance;
    std::vector<std::vector<float>> frames;
    std::vector<cv::Mat> mats;

    Bracket() {
        vov::threads::init();
        radiance = vov_bench::bracket_radiance(kWidth, kHeight, 10.f);
        for (float gain : kGains) {
            frames.emplace_back(kSamples);
            mats.emplace_back(kHeight, kWidth, CV_8UC3);
            float* ours = frames.back().data();
            unsigned char* theirs = mats.back().ptr<unsigned char>();
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, kSamples, 1 << 16), [&](const auto& r) {
                for (std::size_t i = r.begin(); i != r.end(); ++i) {
                    ours[i] = std::min(radiance[i] * gain, 1.f);
                    theirs[i] = (unsigned char)std::lround(ours[i] * 255.f);
                }
            });
        }
    }
};

const Bracket& bracket() {
    static const Bracket b;
    return b;
}

// The developed frame k as the raw merge takes it.
vov::hdri::_merge_image developed(int k) {
    using namespace vov::image;
    auto* img = new _bitmap_image_common<float>(
        new _bitmap_image_meta(kWidth, kHeight, vov::color::_colorspace_sRGB::create(false)));
    const float* src = bracket().frames[std::size_t(k)].data();
    float* dst = img->get_raster().data();
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, kSamples, 1 << 18), [&](const auto& r) {
        std::copy(src + r.begin(), src + r.end(), dst + r.begin());
    });
    auto& block = img->get_meta().get_format_blocks()["LibRaw"];
    block.put_tag("ISO Speed", _meta_tag_write_float::create_tag(100.f));
    block.put_tag("Shutter", _meta_tag_write_float::create_tag(kShutters[k]));
    block.put_tag("Aperture", _meta_tag_write_float::create_tag(8.f));
    img->get_meta().put_tag(get_meta_B0(), _meta_tag_write_float::create_tag(1.f));
    img->get_meta().put_tag(vov::hdri::G_HDRI_MERGE_WB_E, _meta_tag_write_float::create_tag(0.f));
    img->get_meta().put_tag(vov::hdri::G_HDRI_MERGE_WB_F, _meta_tag_write_float::create_tag(0.f));
    return vov::hdri::_merge_image(img);
}

// Median and 90th percentile of |sample / radiance / s - 1| over every 7th
// sample of the first `width` columns, s being the median ratio.
void report_error(benchmark::State& state, const float* result, int width) {
    const auto& truth = bracket().radiance;
    std::vector<float> ratio;
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < width; x += 7)
            for (int c = 0; c < 3; ++c)
                ratio.push_back(result[(std::size_t(y) * width + x) * 3 + c] /
                                truth[(std::size_t(y) * kWidth + x) * 3 + c]);
    vov_bench::report_radiance_error(state, std::move(ratio));
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}

void MergeRaw(benchmark::State& state, bool align) {
    bracket();
    std::unique_ptr<vov::image::_generic_image> result;
    {
        // One untimed run first: the runs measured are warm.
        std::vector<vov::hdri::_merge_image> frames{developed(0), developed(1), developed(2)};
        result.reset(vov::hdri::HDRi_merge_raw_frames(frames, vov::g_task_controller_dummy, align));
    }
    for (auto _ : state) {
        state.PauseTiming();
        result.reset();
        std::vector<vov::hdri::_merge_image> frames{developed(0), developed(1), developed(2)};
        state.ResumeTiming();
        result.reset(vov::hdri::HDRi_merge_raw_frames(frames, vov::g_task_controller_dummy, align));
    }
    auto& hdr = dynamic_cast<_bitmap_image_common<float>&>(*result);
    report_error(state, hdr.get_raster().data(), hdr.get_meta().get_width());
}

void OpenCV_MergeDebevec(benchmark::State& state) {
    const Bracket& b = bracket();
    const std::vector<float> times{1.f / 512, 1.f / 128, 1.f / 32};
    cv::Mat result;
    const cv::Ptr<cv::MergeDebevec> merge = cv::createMergeDebevec();
    for (auto _ : state) merge->process(b.mats, result, times);  // empty response: linear
    report_error(state, result.ptr<float>(), kWidth);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("Ours_MergeRaw", MergeRaw, false)
        ->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Ours_MergeRawAligned", MergeRaw, true)
        ->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("OpenCV_MergeDebevec", OpenCV_MergeDebevec)
        ->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    vov_bench::RatioReporter reporter({{"Ours_MergeRaw", "OpenCV_MergeDebevec"},
                                       {"Ours_MergeRawAligned", "OpenCV_MergeDebevec"}},
                                      "OpenCV");
    return vov_bench::run_with_ratios(argc, argv, reporter);
}
