// Throughput of the DEF row paths of the internal image over 24 megapixels:
// rows in (a recipient takes every row, then B0 is given or chosen and plane
// b encoded) and rows out (a provider decodes plane b, then serves every
// row), with rows spread over the library's thread pool as colour
// management drives them. Row records are 64 bytes wide, as there.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "picture_size.h"
#include "vivirovar/color.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/threads.h"

namespace {

using namespace vov::image;

using vov_bench::kHeight;
using vov_bench::kWidth;
constexpr long kStride = 64;
constexpr int kFloatsPerPixel = int(kStride / 4);

void init_once() {
    static const bool done = [] {
        vov::threads::init();
        vov::color::color_init();
        return true;
    }();
    (void)done;
}

// DEF rows of 64-byte records: a smooth field of colours inside the chroma
// limit, brightness spanning several decades.
const std::vector<float>& source_rows() {
    static const std::vector<float> rows = [] {
        std::vector<float> r(std::size_t(kWidth) * kHeight * kFloatsPerPixel);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float B = 0.001f * std::exp(8.f * float(y) / kHeight) * (1.f + float(x % 13) / 13.f);
                const float h = 0.001f * float(x) + 0.002f * float(y);
                const float c = 0.5f * float((x + y) % 97) / 97.f;
                const float e = c * std::cos(h), f = c * std::sin(h);
                float* p = &r[(std::size_t(y) * kWidth + x) * kFloatsPerPixel];
                p[0] = B * std::sqrt(1.f - e * e - f * f);
                p[1] = e * B;
                p[2] = f * B;
            }
        return r;
    }();
    return rows;
}

void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

std::unique_ptr<_internal_image> filled_image(bool choose_B0) {
    const std::vector<float>& rows = source_rows();
    auto img = std::make_unique<_internal_image>(new _internal_image_meta(kWidth, kHeight, -1.f));
    _internal_image_DEF_row_recipient in(*img);
    vov::threads::parallel_for_rows(vov::g_task_controller_dummy, kHeight, [&](int y) {
        in.set_DEF(y, &rows[std::size_t(y) * kWidth * kFloatsPerPixel], kStride);
    });
    if (choose_B0)
        in.initialize_B0(vov::g_task_controller_dummy);
    else
        in.set_B0(0.18f, vov::g_task_controller_dummy);
    return img;
}

// Rows in, B0 given (the image carried one) or chosen by the heuristic.
void BM_DEFRowsIn(benchmark::State& state) {
    init_once();
    source_rows();
    for (auto _ : state) {
        auto img = filled_image(state.range(0) != 0);
        benchmark::DoNotOptimize(img->channelb().data());
    }
    report(state);
}
BENCHMARK(BM_DEFRowsIn)->ArgName("chosen_B0")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DEFRowsOut(benchmark::State& state) {
    init_once();
    const auto img = filled_image(false);
    std::vector<float> rows(std::size_t(kWidth) * kHeight * kFloatsPerPixel);
    for (auto _ : state) {
        const _internal_image_DEF_row_provider out(*img);
        vov::threads::parallel_for_rows(vov::g_task_controller_dummy, kHeight, [&](int y) {
            out.get_DEF(y, &rows[std::size_t(y) * kWidth * kFloatsPerPixel], kStride);
        });
        benchmark::DoNotOptimize(rows.data());
    }
    report(state);
}
BENCHMARK(BM_DEFRowsOut)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
