// Pixels per second of the chromaticity grid pass and of the colour
// operations built on it (chroma, colour equalizer, hue) and of bleaching,
// over a 24-megapixel scene (6000 x 4000), on one thread and on all threads,
// beside lcms2's float RGB -> RGB cmsDoTransform through a device link with
// a 17-point CLUT on the same number of pixels. After the runs the ratio of
// each operation to lcms2 is printed.

#include <lcms2.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "transform_bench_support.h"
#include "vivirovar/config_params.h"
#include "vivirovar/transform/impl/grid.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using namespace vov_bench;
using Values = std::vector<std::pair<const char*, float>>;

// A map that changes every chromaticity a little (the grid pass costs the
// same whatever the map).
class Swirl : public vov::transformation::grid::_converter_itf<vov::transformation::grid::_point_2d> {
public:
    vov::transformation::grid::_point_2d run(
        const vov::transformation::grid::_point_2d& p) const override {
        return {0.9f * p.e - 0.1f * p.f, 0.1f * p.e + 0.9f * p.f};
    }
};

void GridPass(benchmark::State& state) {
    vov::transformation::grid::_table<vov::transformation::grid::_point_2d> table(100);
    table.fill(Swirl());
    run_on_fresh_copies(state, [&](vov::image::_internal_image& image) {
        vov::transformation::_ef2ef_grid_converter::apply(image, vov::g_task_controller_dummy,
                                                          table, nullptr);
    });
}

void Ours(benchmark::State& state, const char* name, Values values) {
    vov::configuration::_config_params params;
    for (const auto& [key, value] : values) params.set_float(std::string(name) + "." + key, value);
    const vov::transformation::_transform_driver driver;
    run_on_fresh_copies(state, [&](vov::image::_internal_image& image) {
        driver.run(name, image, params, vov::g_task_controller_dummy);
    });
}

// A saturation change in RGB, as a CLUT sampler.
cmsInt32Number saturate(const cmsFloat32Number in[], cmsFloat32Number out[], void*) {
    const float grey = (in[0] + in[1] + in[2]) / 3.f;
    for (int k = 0; k < 3; ++k) out[k] = std::fmin(1.f, std::fmax(0.f, grey + 1.2f * (in[k] - grey)));
    return TRUE;
}

// A float RGB -> RGB transform through an RGB device link whose only stage
// is a 17 x 17 x 17 float CLUT.
cmsHTRANSFORM lut_transform() {
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(link, 4.3);
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, cmsSigRgbData);
    cmsSetPCS(link, cmsSigRgbData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
    cmsStage* clut = cmsStageAllocCLutFloat(nullptr, 17, 3, 3, nullptr);
    cmsStageSampleCLutFloat(clut, saturate, nullptr, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, clut);
    cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsHTRANSFORM transform = cmsCreateTransform(link, TYPE_RGB_FLT, nullptr, TYPE_RGB_FLT,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    cmsCloseProfile(link);
    return transform;
}

void Lcms2_LutFloat(benchmark::State& state) {
    static const std::vector<float> input = [] {
        std::vector<float> v(std::size_t(kPixels) * 3);
        for (std::int64_t i = 0; i < kPixels; ++i) {
            const float x = float(i % kWidth) / float(kWidth);
            const float y = float(i / kWidth) / float(kHeight);
            v[std::size_t(i) * 3 + 0] = x;
            v[std::size_t(i) * 3 + 1] = y;
            v[std::size_t(i) * 3 + 2] = 0.5f * (x + y) + 0.01f * float(i % 7);
        }
        return v;
    }();
    std::vector<float> output(input.size());
    const cmsHTRANSFORM transform = lut_transform();
    if (!transform) {
        state.SkipWithError("lcms2 refused the device link");
        return;
    }
    tbb::task_arena arena(threads_of(state));
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<int>(0, kHeight, 1),
                              [&](const tbb::blocked_range<int>& rows) {
                                  for (int y = rows.begin(); y != rows.end(); ++y) {
                                      const std::size_t at = std::size_t(y) * kWidth * 3;
                                      cmsDoTransform(transform, input.data() + at,
                                                     output.data() + at, kWidth);
                                  }
                              });
        });
        benchmark::DoNotOptimize(output.data());
    }
    cmsDeleteTransform(transform);
    report_pixels(state);
}

void register_benchmarks() {
    const auto add = [](const char* label, auto fn, auto... args) {
        benchmark::RegisterBenchmark(label, fn, args...)
            ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("Lcms2_LutFloat", Lcms2_LutFloat);
    add("grid-pass", GridPass);
    add("chroma", Ours, "chroma", Values{{"gain", 1.4f}});
    add("color-equalizer", Ours, "color-equalizer",
        Values{{"gain0", 1.4f}, {"gain2", 0.8f}, {"gain4", 1.2f}});
    add("hue", Ours, "hue", Values{{"angle", 25.f}});
    add("bleaching-absolute", Ours, "bleaching-absolute", Values{{"white", -0.05f}});
    add("bleaching-baverage", Ours, "bleaching-baverage", Values{{"white", 5.f}});
    add("bleaching-relative", Ours, "bleaching-relative", Values{{"white", 0.5f}});
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* name : {"grid-pass", "chroma", "color-equalizer", "hue", "bleaching-absolute",
                             "bleaching-baverage", "bleaching-relative"})
        pairs.emplace_back(name, "Lcms2_LutFloat");
    return run_with_ratios(argc, argv, pairs);
}
