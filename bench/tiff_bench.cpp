// Reading and writing a 24-megapixel (6000 x 4000) 16-bit RGB TIFF,
// uncompressed and LZW with horizontal differencing, beside libtiff doing
// the same in this program:
//   ours, read into the internal image   vs  libtiff reading the strips into
//                                            memory, plus the colour
//                                            conversion alone
//   ours, decode only                    vs  libtiff reading the strips
//   ours, internal image -> 16-bit file  vs  libtiff writing the same
//                                            samples, plus the colour
//                                            conversion alone
//   ours, internal image -> float file   vs  libtiff writing float samples
// The pool's size comes from ZUZ_NUM_THREADS.
// Files live in a temporary folder; pixels per second in every report.

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "picture_size.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/TIFF32_input.h"
#include "vivirovar/io/TIFF32_output.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/utils/locus.h"
#include "zuzivu/threads.h"

namespace {

using namespace vov;

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;

void init_library() {
    static const bool done = [] {
        threads::init();
        color::color_init();
        utils::locus::init();
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)done;
}

// A photograph-like 16-bit RGB raster: smooth gradients with noise.
const std::vector<std::uint16_t>& rgb16_pixels() {
    static const std::vector<std::uint16_t> px = [] {
        std::vector<std::uint16_t> v(std::size_t(kPixels) * 3);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> noise(-300, 300);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int base = (x * 9 + y * 5 + k * 7000) % 60000 + 2000;
                    v[(std::size_t(y) * kWidth + x) * 3 + k] = std::uint16_t(base + noise(rng));
                }
        return v;
    }();
    return px;
}

// A temporary folder for the files, removed with them at exit.
std::string folder() {
    struct _folder {
        std::string path;
        _folder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "vov-tiff-bench-XXXXXX").string();
            if (mkdtemp(pattern.data())) path = pattern;
        }
        ~_folder() {
            std::error_code ignored;  // a failed clean-up must not fail the run
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static const _folder dir;
    return dir.path;
}

// Writes the raster with libtiff: RGB, rows per strip as libtiff chooses,
// compression 1 or 5 (with Predictor 2); 16-bit samples, or 32-bit float
// ones (v / 65535).
void libtiff_write(const std::string& path, int compression, bool float_samples = false) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, float_samples ? 32 : 16);
    if (float_samples) TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_LZW) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    const std::size_t samples = std::size_t(kWidth) * 3;
    std::vector<std::uint16_t> row16(samples);
    std::vector<float> row_float(float_samples ? samples : 0);
    const auto& px = rgb16_pixels();
    for (int y = 0; y < kHeight; ++y) {
        const std::uint16_t* in = px.data() + std::size_t(y) * samples;
        void* row = row16.data();
        if (float_samples) {
            for (std::size_t k = 0; k < samples; ++k) row_float[k] = float(in[k]) / 65535.f;
            row = row_float.data();
        } else {
            std::memcpy(row16.data(), in, samples * 2);
        }
        TIFFWriteScanline(tif, row, std::uint32_t(y), 0);
    }
    TIFFClose(tif);
}

const std::string& file_of(int compression) {
    static const std::string none = [] {
        const std::string p = folder() + "/none.tif";
        libtiff_write(p, COMPRESSION_NONE);
        return p;
    }();
    static const std::string lzw = [] {
        const std::string p = folder() + "/lzw.tif";
        libtiff_write(p, COMPRESSION_LZW);
        return p;
    }();
    return compression == COMPRESSION_LZW ? lzw : none;
}

int compression_of(const benchmark::State& state) {
    return state.range(0) ? COMPRESSION_LZW : COMPRESSION_NONE;
}

// ---- reading ----------------------------------------------------------------

image::_generic_image* our_decode(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    io::tiff32_input::_input_tiff32_factory factory;
    std::unique_ptr<io::_input_file_itf> file(factory.create_file(in));
    return file->create_image(g_task_controller_dummy);
}

void BM_OurReadToInternal(benchmark::State& state) {
    init_library();
    const std::string& path = file_of(compression_of(state));
    const cmss::_cmss cms(true);
    for (auto _ : state) {
        std::unique_ptr<image::_internal_image> img(
            cms.convert_to_internal(our_decode(path), g_task_controller_dummy, cmss::RI_PERCEPTUAL));
        benchmark::DoNotOptimize(img->channelb().data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_OurDecode(benchmark::State& state) {
    init_library();
    const std::string& path = file_of(compression_of(state));
    for (auto _ : state) {
        std::unique_ptr<image::_generic_image> img(our_decode(path));
        benchmark::DoNotOptimize(img.get());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_LibtiffDecode(benchmark::State& state) {
    init_library();
    const std::string& path = file_of(compression_of(state));
    std::vector<unsigned char> raster(std::size_t(kPixels) * 6);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        const tstrip_t strips = TIFFNumberOfStrips(tif);
        tmsize_t at = 0;
        for (tstrip_t s = 0; s < strips; ++s) {
            const tmsize_t got = TIFFReadEncodedStrip(tif, s, raster.data() + at, tmsize_t(raster.size()) - at);
            if (got < 0) state.SkipWithError("libtiff failed");
            at += got;
        }
        TIFFClose(tif);
        benchmark::DoNotOptimize(raster.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The colour conversion a reader's bitmap goes through, alone: a 16-bit
// sRGB bitmap already in memory into the internal image.
void BM_ConversionOnly(benchmark::State& state) {
    init_library();
    const cmss::_cmss cms(true);
    const auto& px = rgb16_pixels();
    for (auto _ : state) {
        state.PauseTiming();
        auto* bitmap = new image::_bitmap_image_common<unsigned short>(
            new image::_bitmap_image_meta(kWidth, kHeight, color::_colorspace_sRGB::create(true)));
        std::memcpy(bitmap->get_raster().data(), px.data(), px.size() * 2);
        state.ResumeTiming();
        std::unique_ptr<image::_internal_image> img(
            cms.convert_to_internal(bitmap, g_task_controller_dummy, cmss::RI_PERCEPTUAL));
        benchmark::DoNotOptimize(img->channelb().data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// ---- writing ----------------------------------------------------------------

const image::_internal_image& internal_image() {
    static const std::unique_ptr<image::_internal_image> img = [] {
        init_library();
        return std::unique_ptr<image::_internal_image>(cmss::_cmss(true).convert_to_internal(
            our_decode(file_of(COMPRESSION_NONE)), g_task_controller_dummy, cmss::RI_PERCEPTUAL));
    }();
    return *img;
}

// Argument: 0 16-bit, 1 float.
void BM_OurWrite(benchmark::State& state) {
    const image::_internal_image& img = internal_image();
    const std::string path = folder() + "/ours.tif";
    configuration::_config_params params;
    params.set_string(io::tiff32_output::_tiff32_output_factory::m_type.name, state.range(0) ? L"float" : L"16bit");
    for (auto _ : state) {
        std::unique_ptr<io::_output_file_itf> file(
            io::tiff32_output::_tiff32_output_factory().create_file(img.get_meta(), false));
        file->set_parameters(params);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        file->save(img, out, cmss::_cmss(true), g_task_controller_dummy);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The colour conversion a writer's bitmap goes through, alone: the
// internal image into a 16-bit sRGB bitmap in memory.
void BM_ConversionFromInternalOnly(benchmark::State& state) {
    const image::_internal_image& img = internal_image();
    const cmss::_cmss cms(true);
    for (auto _ : state) {
        image::_bitmap_image_common<unsigned short> bitmap(
            new image::_bitmap_image_meta(kWidth, kHeight, color::_colorspace_sRGB::create(true)));
        cms.convert_from_internal(img, bitmap, g_task_controller_dummy, cmss::RI_PERCEPTUAL);
        benchmark::DoNotOptimize(bitmap.get_raster().data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// Argument: 0 16-bit, 1 float, as BM_OurWrite.
void BM_LibtiffWrite(benchmark::State& state) {
    init_library();
    const std::string path = folder() + "/libtiff.tif";
    rgb16_pixels();
    for (auto _ : state) libtiff_write(path, COMPRESSION_NONE, state.range(0) != 0);
    state.SetItemsProcessed(state.iterations() * kPixels);
}

}  // namespace

// Argument: 0 uncompressed, 1 LZW with Predictor 2.
BENCHMARK(BM_OurReadToInternal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibtiffDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConversionOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConversionFromInternalOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibtiffWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
