// Throughput of the bitmaps' row interfaces over a 24-megapixel RGB image:
// floats into 8-bit, 16-bit and float samples and back, the way colour
// management fills and reads bitmaps, with rows spread over the library's
// thread pool (one row buffer per row task).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "picture_size.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/threads.h"

namespace {

using namespace vov::image;

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;

template <class T>
std::unique_ptr<_bitmap_image_common<T>> make_bitmap() {
    vov::threads::init();
    auto img = std::make_unique<_bitmap_image_common<T>>(
        new _bitmap_image_meta(kWidth, kHeight, vov::color::_colorspace_sRGB::create(true)));
    // A smooth ramp with values below 0 and above 1, so both clamps work.
    vov::threads::parallel_for_rows(vov::g_task_controller_dummy, kHeight, [&](int y) {
        vov::utils::_autobuf<float> row(3 * kWidth);
        for (int i = 0; i < 3 * kWidth; ++i)
            row[i] = float(i + y) / float(3 * kWidth) * 1.2f - 0.1f;
        img->write_scan(y, row);
    });
    return img;
}

template <class T>
void BM_WriteScan(benchmark::State& state) {
    const auto img = make_bitmap<T>();
    for (auto _ : state) {
        vov::threads::parallel_for_rows(vov::g_task_controller_dummy, kHeight, [&](int y) {
            vov::utils::_autobuf<float> row(3 * kWidth);
            for (int i = 0; i < 3 * kWidth; ++i) row[i] = float(i) * (1.f / (3 * kWidth));
            img->write_scan(y, row);
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

template <class T>
void BM_ReadScan(benchmark::State& state) {
    const auto img = make_bitmap<T>();
    for (auto _ : state) {
        vov::threads::parallel_for_rows(vov::g_task_controller_dummy, kHeight, [&](int y) {
            vov::utils::_autobuf<float> row(3 * kWidth);
            img->read_scan(y, row);
            benchmark::DoNotOptimize(row.data());
        });
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_WriteScan<unsigned char>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteScan<unsigned short>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteScan<float>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadScan<unsigned char>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadScan<unsigned short>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadScan<float>)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
