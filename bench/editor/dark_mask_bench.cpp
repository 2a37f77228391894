// The dark mask of a 24-megapixel image on one thread, beside a plain pass
// that reads the same b plane and writes a new float plane of the same size
// (the least any mask costs), in one program; the report ends with their
// ratio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <random>

#include "helpers/image/dark_mask.h"
#include "picture_size.h"
#include "ratio_reporter.h"
#include "thread_limit.h"
#include "vivirovar/color.h"
#include "vivirovar/internal_image.h"
#include "zuzivu/threads.h"

namespace {

using vov::image::_internal_image;
using vov::image::_raster_channel;

using vov_bench::kHeight;
using vov_bench::kWidth;
constexpr float kB0 = 0.18f;
// A quarter of display white: the shadows of a photograph.
constexpr float kThreshold = 0.25f;

// A photograph's brightness: smooth fields over five decades with a little
// noise, about a fifth of the pixels below the threshold.
const _internal_image& photo() {
    static const std::unique_ptr<_internal_image> image = [] {
        vov::threads::init();
        vov::color::color_init();
        auto made = std::make_unique<_internal_image>(new vov::image::_internal_image_meta(kWidth, kHeight, kB0));
        const vov::color::_B2b toB(kB0);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> noise(0.97f, 1.03f);
        float* b = made->channelb().data();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float t = 0.5f + 0.5f * std::sin(0.0021f * float(x) + 0.0013f * float(y)) *
                                           std::cos(0.0017f * float(y) - 0.0007f * float(x));
                const float B = 0.002f * std::pow(10.f, 5.f * t) * noise(rng);
                b[std::size_t(y) * kWidth + x] = toB(B);
            }
        return made;
    }();
    return *image;
}

void DarkMask(benchmark::State& state) {
    const _internal_image& image = photo();
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        auto plane = mask::create_dark_mask_linear(image, kThreshold);
        benchmark::DoNotOptimize(plane->data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}

void PlainPass(benchmark::State& state) {
    const _internal_image& image = photo();
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        auto plane = std::make_unique<_raster_channel<float>>(kWidth, kHeight,
                                                              _raster_channel<float>::_uninitialized{});
        const float* in = image.channelb().data();
        float* out = plane->data();
        for (std::size_t i = 0, n = std::size_t(kWidth) * kHeight; i < n; ++i) out[i] = in[i] * 0.5f;
        benchmark::DoNotOptimize(plane->data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}

BENCHMARK(DarkMask)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPass)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vov_bench::RatioReporter reporter({{"DarkMask", "PlainPass"}}, "plain pass");
    return vov_bench::run_with_ratios(argc, argv, reporter);
}
