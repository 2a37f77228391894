// Throughput of the pictures of the editor's colour controls at 24
// megapixels: the chroma/hue disc and the (e, f) plane (rows over the
// library's thread pool), and a chroma/hue gradient strip.

#include <benchmark/benchmark.h>

#include <memory>

#include "picture_size.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/utils/gradient.h"
#include "vivirovar/utils/locus.h"

namespace {

constexpr int kSide = 4899;  // 4899 x 4899 is 24 megapixels
using vov_bench::kHeight;
using vov_bench::kWidth;

void init_once() {
    static const bool done = [] {
        vov::init();
        return true;
    }();
    (void)done;
}

using DrawGamut = vov::image::_internal_image* (*)(int size, float B0, float b_inside,
                                                   float b_outside);

// A square gamut picture drawn by `draw`: the chroma/hue disc or the (e, f)
// plane.
void BM_GamutPicture(benchmark::State& state, DrawGamut draw) {
    init_once();
    for (auto _ : state) {
        std::unique_ptr<vov::image::_internal_image> picture(draw(kSide, 1.416372f, 0.18f, 0.018f));
        benchmark::DoNotOptimize(picture->channele().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide);
}
BENCHMARK_CAPTURE(BM_GamutPicture, ChromaHue, &vov::utils::locus::draw_gamut_ch)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GamutPicture, Chromaticity, &vov::utils::locus::draw_gamut_ef)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BchGradient(benchmark::State& state) {
    init_once();
    namespace g = vov::utils::_gradient;
    const g::_gradient_bch_range range{0.25494695f, 1.f, 1.f, 0.f, 1.f, 0.f, 6.2831855f};
    for (auto _ : state) {
        std::unique_ptr<vov::image::_internal_image> strip(
            g::bch_gradient(kWidth, kHeight, range, g::HORIZONTAL));
        benchmark::DoNotOptimize(strip->channele().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWidth) * kHeight);
}
BENCHMARK(BM_BchGradient)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
