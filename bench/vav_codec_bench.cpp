// The Vav codec beside OpenEXR over one 24-megapixel HDR scene: the Vav
// output and input drivers at precisions 0.1, 0.5 and 1, and the same
// linear pixels written and read as OpenEXR half with PIZ and with DWAA,
// all on every thread. Each benchmark reports bytes per pixel, megapixels
// per second (items) and the largest error relative to the pixel's
// magnitude.
//
// The scene is a radiance map over about eight decades (deep shadows to
// light sources) with texture at several scales and coloured regions.

#include <benchmark/benchmark.h>

#include <ImfArray.h>
#include <ImfRgbaFile.h>
#include <ImfThreading.h>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "zuzivu/threads.h"
#include "vav_scene.h"

namespace {

using vov::image::_internal_image;
using vov::image::_internal_image_meta;

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;
using vov_bench::scene;

// The linear pixels (D, E, F) of an internal image, three floats each.
std::vector<float> linear(const _internal_image& image) {
    std::vector<float> out(std::size_t(kPixels) * 3);
    const vov::image::_internal_image_DEF_row_provider rows(image);
    tbb::parallel_for(0, kHeight, [&](int y) {
        rows.get_DEF(y, out.data() + std::size_t(y) * kWidth * 3, 3 * sizeof(float));
    });
    return out;
}

const std::vector<float>& reference() {
    static const std::vector<float> pixels = linear(scene());
    return pixels;
}

// The largest difference of a pixel's values relative to its largest value.
double max_relative_error(const std::vector<float>& got) {
    const std::vector<float>& ref = reference();
    double worst = 0.0;
    for (std::size_t i = 0; i < ref.size(); i += 3) {
        const double m = std::max({std::fabs(ref[i]), std::fabs(ref[i + 1]), std::fabs(ref[i + 2])});
        if (m < 1e-6) continue;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(double(got[i + c]) - ref[i + c]) / m);
    }
    return worst;
}

// A file in the temporary folder for one format's runs: both codecs write
// files and read them back, as the editor saves and opens.
std::string bench_path(const char* extension) {
    const std::string name = "vav_codec_bench_" + std::to_string(getpid()) + extension;
    return (std::filesystem::temp_directory_path() / name).string();
}

double file_size(const std::string& path) {
    return double(std::filesystem::file_size(path));  // throws when the file is missing
}

void vav_write(const std::string& path, float precision) {
    vov::cmss::_cmss cmss{true};
    vov::io::vav_output::_vav_output_file file(false);
    vov::configuration::_config_params params;
    params.set_float("precision", precision);
    file.set_parameters(params);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    file.save(scene(), out, cmss, vov::g_task_controller_dummy);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::unique_ptr<vov::image::_generic_image> vav_image(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    vov::io::vav_input::_input_vav_factory factory;
    std::unique_ptr<vov::io::_input_file_itf> file(factory.create_file(in));
    return std::unique_ptr<vov::image::_generic_image>(file->create_image(vov::g_task_controller_dummy));
}

void BM_VavEncode(benchmark::State& state) {
    const float precision = float(state.range(0)) / 10.0f;
    scene();
    const std::string path = bench_path(".vav");
    for (auto _ : state) vav_write(path, precision);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPixels));
    const auto image = vav_image(path);
    state.counters["bytes_per_pixel"] = file_size(path) / kPixels;
    state.counters["max_rel_error"] =
        max_relative_error(linear(dynamic_cast<const _internal_image&>(*image)));
    std::remove(path.c_str());
}

void BM_VavDecode(benchmark::State& state) {
    const float precision = float(state.range(0)) / 10.0f;
    const std::string path = bench_path(".vav");
    vav_write(path, precision);
    std::unique_ptr<vov::image::_generic_image> image;
    for (auto _ : state) image = vav_image(path);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPixels));
    state.counters["bytes_per_pixel"] = file_size(path) / kPixels;
    state.counters["max_rel_error"] =
        max_relative_error(linear(dynamic_cast<const _internal_image&>(*image)));
    std::remove(path.c_str());
}

void exr_write(const std::string& path, Imf::Compression compression) {
    const std::vector<float>& px = reference();
    Imf::Array2D<Imf::Rgba> rgba(kHeight, kWidth);
    tbb::parallel_for(0, kHeight, [&](int y) {
        for (int x = 0; x < kWidth; ++x) {
            const float* p = px.data() + (std::size_t(y) * kWidth + std::size_t(x)) * 3;
            rgba[y][x] = Imf::Rgba(half(p[0]), half(p[1]), half(p[2]), half(1.0f));
        }
    });
    Imf::RgbaOutputFile out(path.c_str(), kWidth, kHeight, Imf::WRITE_RGB, 1.0f, Imath::V2f(0, 0),
                            1.0f, Imf::INCREASING_Y, compression, Imf::globalThreadCount());
    out.setFrameBuffer(&rgba[0][0], 1, kWidth);
    out.writePixels(kHeight);
}

std::vector<float> exr_read(const std::string& path) {
    Imf::RgbaInputFile in(path.c_str(), Imf::globalThreadCount());
    Imf::Array2D<Imf::Rgba> rgba(kHeight, kWidth);
    in.setFrameBuffer(&rgba[0][0], 1, kWidth);
    in.readPixels(0, kHeight - 1);
    std::vector<float> out(std::size_t(kPixels) * 3);
    tbb::parallel_for(0, kHeight, [&](int y) {
        for (int x = 0; x < kWidth; ++x) {
            float* p = out.data() + (std::size_t(y) * kWidth + std::size_t(x)) * 3;
            p[0] = rgba[y][x].r;
            p[1] = rgba[y][x].g;
            p[2] = rgba[y][x].b;
        }
    });
    return out;
}

Imf::Compression exr_compression(int k) { return k == 0 ? Imf::PIZ_COMPRESSION : Imf::DWAA_COMPRESSION; }

void BM_ExrEncode(benchmark::State& state) {
    Imf::setGlobalThreadCount(int(std::thread::hardware_concurrency()));
    reference();
    const std::string path = bench_path(".exr");
    for (auto _ : state) exr_write(path, exr_compression(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPixels));
    state.counters["bytes_per_pixel"] = file_size(path) / kPixels;
    state.counters["max_rel_error"] = max_relative_error(exr_read(path));
    std::remove(path.c_str());
}

void BM_ExrDecode(benchmark::State& state) {
    Imf::setGlobalThreadCount(int(std::thread::hardware_concurrency()));
    const std::string path = bench_path(".exr");
    exr_write(path, exr_compression(int(state.range(0))));
    std::vector<float> px;
    for (auto _ : state) px = exr_read(path);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPixels));
    state.counters["bytes_per_pixel"] = file_size(path) / kPixels;
    state.counters["max_rel_error"] = max_relative_error(px);
    std::remove(path.c_str());
}

// Precision in tenths: 0.1, 0.5, 1.
BENCHMARK(BM_VavEncode)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_VavDecode)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// 0: PIZ, 1: DWAA.
BENCHMARK(BM_ExrEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExrDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
