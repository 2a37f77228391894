// Throughput of the sVav decoder over 24 megapixels: code tables, level bit
// streams (one task per level) and the row-parallel rebuild of the pyramid,
// on the library's pool and on one thread. The codec data comes from the
// test suite's small encoder, made once.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <tbb/task_arena.h>

#include "picture_size.h"
#include "support/svrx_encoder.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/LinLogVav/svrx_decompressor.h"
#include "zuzivu/threads.h"

namespace {

using namespace vov::image;

using vov_bench::kHeight;
using vov_bench::kWidth;

// A smooth picture with fine texture, encoded at precision 1.
const vov::iVav::_svrx_decompressor& codec() {
    static const auto data = [] {
        vov::threads::init();
        auto image = std::make_unique<_internal_image>(new _internal_image_meta(kWidth, kHeight, 1.0f));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = std::size_t(y) * kWidth + std::size_t(x);
                image->channelb().data()[i] = 1.5f + std::sin(float(x) * 0.004f) * std::cos(float(y) * 0.003f) +
                                              0.02f * std::sin(float(x * y) * 0.7f);
                image->channele().data()[i] = 0.2f * std::sin(float(x + y) * 0.001f);
                image->channelf().data()[i] = 0.1f * std::cos(float(x - y) * 0.002f);
            }
        auto codec = std::make_unique<vov::iVav::_svrx_decompressor>();
        vov_test::svrx_encode(*image, 1.0f, *codec);
        return codec;
    }();
    return *data;
}

void decode(benchmark::State& state, int threads) {
    const auto& c = codec();
    auto image = std::make_unique<_internal_image>(new _internal_image_meta(kWidth, kHeight, 1.0f));
    tbb::task_arena arena(threads > 0 ? threads : tbb::task_arena::automatic);
    for (auto _ : state) {
        arena.execute([&] { c.decompress(image.get(), vov::g_task_controller_dummy); });
        benchmark::DoNotOptimize(image->channelb().data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}

void BM_SvrxDecode(benchmark::State& state) { decode(state, 0); }
void BM_SvrxDecodeOneThread(benchmark::State& state) { decode(state, 1); }

BENCHMARK(BM_SvrxDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SvrxDecodeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
