// Pixels per second of each colour pipeline element over a 24-megapixel
// image (6000 x 4000), one line at a time as the image converter runs them:
// each row is copied from a small set of synthetic source lines into the
// working line and the element runs on it. "copy only" measures the copy.

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "picture_size.h"
#include "vivirovar/cmss/cmss_line.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/elem_mdlut.h"
#include "vivirovar/cmss/elem_simple.h"

namespace {

using namespace vov::cmss;

using vov_bench::kHeight;
using vov_bench::kWidth;
// Rows cycle through this many distinct source lines (y % 8), so only a few are kept while every
// row still gets a fresh copy.
constexpr std::uint64_t kSourceLines = 8;

using Element = std::unique_ptr<_transformation_op_itf>;

// Synthetic rows: smooth ramps in [0, 1.25) with some noise, every channel.
const std::vector<std::unique_ptr<_cmss_line>>& source_lines() {
    // Built once, on the first call, through a function-local static, so all benchmarks share the
    // same lines and building them is never timed.
    static const auto lines = [] {
        std::vector<std::unique_ptr<_cmss_line>> set;
        // A fixed seed gives every run the same noise and so the same input for each element.
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> noise(0.0f, 0.05f);
        for (std::uint64_t l = 0; l < kSourceLines; ++l) {
            auto line = std::make_unique<_cmss_line>(kWidth);
            for (std::uint64_t x = 0; x < kWidth; ++x) {
                float* p = line->pixel(x);
                // Each channel k ramps at its own rate and each line l is shifted by 97 pixels;
                // with a width of 6000, x = 3000, k = 0, l = 0 gives 1.2 * 3000 / 6000 = 0.6
                // before noise.
                for (std::uint64_t k = 0; k < _cmss_line::CHANNELS; ++k)
                    p[k] = 1.2f * static_cast<float>((x * (k + 1) + 97 * l) % kWidth) / kWidth + noise(rng);
            }
            set.push_back(std::move(line));
        }
        return set;
    }();
    return lines;
}

void run_image(benchmark::State& state, const _transformation_op_itf* element) {
    const auto& sources = source_lines();
    // One working line serves every row and iteration, so no allocation falls inside the timed
    // loop.
    _cmss_line line(kWidth);
    // The copy covers the whole line: CHANNELS floats for each of kWidth pixels.
    const std::size_t bytes = kWidth * _cmss_line::CHANNELS * sizeof(float);
    for (auto _ : state) {
        for (std::uint64_t y = 0; y < kHeight; ++y) {
            // The element runs on the working line itself, so each row starts again from a source
            // line rather than from the previous row's result.
            std::memcpy(line.data(), sources[y % kSourceLines]->data(), bytes);
            // A null element leaves only the copy, which is the "copy only" baseline.
            if (element) element->run(line);
            // Keeps the compiler from merging or dropping the per-row copies and writes.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(line.data());
    }
    // Items are pixels, the whole image per iteration, so the rate reads as pixels per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kWidth * kHeight));
}

_1dcurve gamma_curve(float g) { return _1dcurve::parametric(g); }

// One grid size g for every input; e.g. 3, 17, 3 gives 17^3 = 4913 nodes and 4913 * 3 = 14739
// values.
_lutdata grid_table(std::uint64_t n_in, std::uint64_t g, std::uint64_t n_out) {
    _lutdata lut;
    lut.n_in = n_in;
    lut.n_out = n_out;
    std::uint64_t nodes = 1;
    for (std::uint64_t d = 0; d < n_in; ++d) {
        lut.grid[d] = g;
        nodes *= g;
    }
    // A fixed seed keeps the table contents, and so the lookups, the same from run to run.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    lut.values.resize(nodes * n_out);
    for (float& v : lut.values) v = u(rng);
    return lut;
}

struct Entry {
    const char* name;
    std::function<_transformation_op_itf*()> make;
};

const Entry kEntries[] = {
    {"Gray2XYZ", [] { return create_gray2xyz({0.9642f, 1.0f, 0.8249f}); }},
    {"Gray2Lab", create_gray2lab},
    {"XYZ2Gray", [] { return create_xyz2gray({0.9642f, 1.0f, 0.8249f}); }},
    {"Scale3", [] { return create_scale3({0.5f, 2.0f, 1.5f}); }},
    {"Shift3", [] { return create_shift3({0.01f, -0.02f, 0.03f}); }},
    {"ClampLab", create_clamplab},
    {"RelXYZ2Lab", create_relxyz2lab},
    {"Lab2RelXYZ", create_lab2relxyz},
    {"Render_RGB", create_render_rgb},
    {"CMYK Subtraction", [] { return create_subtractive(4); }},
    {"Matrix3", [] { return create_matrix3(std::vector<float>{0.41f, 0.36f, 0.18f, 0.21f, 0.72f, 0.07f, 0.02f, 0.12f, 0.95f}); }},
    {"MDCurves gamma x3", [] { return create_mdcurves({gamma_curve(2.2f), gamma_curve(1.8f), gamma_curve(2.4f)}); }},
    {"MDCurves identity x3 scaled",
     [] {
         // Identity curves on three channels, with a per-channel scale of 0.5, 2.0 and 1.5 taken
         // into the element before them.
         auto* e = create_mdcurves(_mdcurve(3));
         e->account_before_scale3(0.5f, 2.0f, 1.5f);
         return e;
     }},
    {"MDLUT 3x17 to 3", [] { return create_mdlut(grid_table(3, 17, 3)); }},
    {"MDLUT 3x33 to 3", [] { return create_mdlut(grid_table(3, 33, 3)); }},
    {"MDLUT 4x9 to 3", [] { return create_mdlut(grid_table(4, 9, 3)); }},
    {"MDLUT 3x17 to 4", [] { return create_mdlut(grid_table(3, 17, 4)); }},
};

}  // namespace

int main(int argc, char** argv) {
    // Owns the elements; the registered lambdas hold only raw pointers, so this vector must
    // outlive RunSpecifiedBenchmarks.
    std::vector<Element> elements;
    benchmark::RegisterBenchmark("copy only", [](benchmark::State& s) { run_image(s, nullptr); })
        ->Unit(benchmark::kMillisecond);
    for (const auto& entry : kEntries) {
        elements.emplace_back(entry.make());
        const _transformation_op_itf* e = elements.back().get();
        benchmark::RegisterBenchmark(entry.name, [e](benchmark::State& s) { run_image(s, e); })
            ->Unit(benchmark::kMillisecond);
    }
    // Comes after registration and takes the benchmark's own flags out of argv; any argument left
    // over ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
