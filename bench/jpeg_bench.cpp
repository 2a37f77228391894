// Opening and saving a 24-megapixel (6000 x 4000) quality-90 4:2:0 JPEG,
// beside libjpeg-turbo called directly in this program:
//   ours, open into the internal image     (decode, then the colour
//                                           conversion on the pool)
//   ours, decode only                   vs  libjpeg decoding into memory
//   ours, decode of the same file marked   (the picture turned upright as
//     as a portrait (EXIF Orientation 6)    it is read)
//   ours, internal image -> JPEG file   vs  libjpeg encoding the samples
//                                           our writer renders, with the
//                                           settings it asks for (q90,
//                                           4:2:0, sequential, standard
//                                           Huffman tables, JFIF header)
// After the runs the program prints our time over libjpeg's for each pair,
// and whether both encoders wrote the same bytes.
// Pixels per second in every report.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "picture_size.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Jpeg_input.h"
#include "vivirovar/io/Jpeg_output.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/utils/locus.h"

namespace {

using namespace vov;

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;
constexpr int kQuality = 90;

void init_library() {
    static const bool done = [] {
        color::color_init();
        utils::locus::init();
        return true;
    }();
    (void)done;
}

// A photograph-like RGB raster: smooth gradients with noise.
const std::vector<unsigned char>& rgb_pixels() {
    static const std::vector<unsigned char> px = [] {
        std::vector<unsigned char> v(std::size_t(kPixels) * 3);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> noise(-6, 6);
        std::size_t k = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int base = c == 0 ? x * 255 / kWidth : c == 1 ? y * 255 / kHeight : (x + y) % 256;
                    const int s = base + noise(rng);
                    v[k++] = static_cast<unsigned char>(s < 0 ? 0 : s > 255 ? 255 : s);
                }
        return v;
    }();
    return px;
}

// libjpeg's q90 file of a 6000 x 4000 RGB raster, in memory, made as our
// writer asks for it.
std::string raw_encode(const unsigned char* px) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kQuality, FALSE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(px) + std::size_t(c.next_scanline) * kWidth * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

const std::string& jpeg_file() {
    static const std::string bytes = raw_encode(rgb_pixels().data());
    return bytes;
}

void raw_decode(const std::string& bytes, std::vector<unsigned char>& px) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    px.resize(std::size_t(d.output_width) * d.output_height * d.output_components);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = px.data() + std::size_t(d.output_scanline) * d.output_width * d.output_components;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
}

image::_generic_image* driver_decode(const std::string& bytes) {
    std::istringstream in(bytes);
    std::unique_ptr<io::_input_file_itf> file(io::jpeg_input::_input_jpeg_factory().create_file(in));
    return file->create_image(g_task_controller_dummy);
}

void BM_LibjpegDecode(benchmark::State& state) {
    const std::string& bytes = jpeg_file();
    std::vector<unsigned char> px;
    for (auto _ : state) {
        raw_decode(bytes, px);
        benchmark::DoNotOptimize(px.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DriverDecode(benchmark::State& state) {
    init_library();
    const std::string& bytes = jpeg_file();
    for (auto _ : state) {
        std::unique_ptr<image::_generic_image> img(driver_decode(bytes));
        benchmark::DoNotOptimize(img.get());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_DriverDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file with an APP1 "Exif" marker whose IFD0 holds only Orientation 6.
const std::string& portrait_file() {
    static const std::string bytes = [] {
        const std::string tiff("II*\0\x08\0\0\0"           // little-endian, IFD0 at 8
                               "\x01\0"                       // one entry
                               "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"  // Orientation, SHORT, 1, 6
                               "\0\0\0\0",                  // no next IFD
                               26);
        const std::string data = std::string("Exif\0\0", 6) + tiff;
        const std::size_t length = data.size() + 2;
        const std::string& plain = jpeg_file();
        return plain.substr(0, 2) + char(0xFF) + char(0xE1) + char(length >> 8) + char(length & 0xFF) + data +
               plain.substr(2);
    }();
    return bytes;
}

void BM_DriverDecodePortrait(benchmark::State& state) {
    init_library();
    const std::string& bytes = portrait_file();
    for (auto _ : state) {
        std::unique_ptr<image::_generic_image> img(driver_decode(bytes));
        benchmark::DoNotOptimize(img.get());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_DriverDecodePortrait)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DriverOpenIntoInternal(benchmark::State& state) {
    init_library();
    const std::string& bytes = jpeg_file();
    const cmss::_cmss cms(true);
    for (auto _ : state) {
        std::unique_ptr<image::_internal_image> img(
            cms.convert_to_internal(driver_decode(bytes), g_task_controller_dummy, cmss::RI_PERCEPTUAL));
        benchmark::DoNotOptimize(img.get());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_DriverOpenIntoInternal)->Unit(benchmark::kMillisecond)->UseRealTime();

// The internal image our writer saves: the file above, opened.
const image::_internal_image& internal_image() {
    static const std::unique_ptr<image::_internal_image> img = [] {
        init_library();
        const cmss::_cmss cms(true);
        return std::unique_ptr<image::_internal_image>(
            cms.convert_to_internal(driver_decode(jpeg_file()), g_task_controller_dummy, cmss::RI_PERCEPTUAL));
    }();
    return *img;
}

// The sRGB samples our writer renders from it and hands to libjpeg.
const image::_bitmap_image_common<unsigned char>& rendered_samples() {
    static const std::unique_ptr<image::_bitmap_image_common<unsigned char>> bitmap = [] {
        auto out = std::make_unique<image::_bitmap_image_common<unsigned char>>(
            new image::_bitmap_image_meta(kWidth, kHeight, color::_colorspace_sRGB::create(true)));
        cmss::_cmss(true).convert_from_internal(internal_image(), *out, cmss::RI_PERCEPTUAL);
        return out;
    }();
    return *bitmap;
}

std::string driver_encode(const io::_output_file_itf& file) {
    std::ostringstream out;
    file.save(internal_image(), out, cmss::_cmss(true), g_task_controller_dummy);
    return out.str();
}

std::unique_ptr<io::_output_file_itf> driver_file() {
    configuration::_config_params params;
    params.set_string(io::jpeg_output::_output_jpeg_factory::m_quality.name, std::to_wstring(kQuality));
    std::unique_ptr<io::_output_file_itf> file(
        io::jpeg_output::_output_jpeg_factory().create_file(internal_image().get_meta(), false));
    file->set_parameters(params);
    return file;
}

void BM_LibjpegEncode(benchmark::State& state) {
    const unsigned char* px = rendered_samples().get_raster().data();
    for (auto _ : state) {
        const std::string bytes = raw_encode(px);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_LibjpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DriverEncode(benchmark::State& state) {
    const std::unique_ptr<io::_output_file_itf> file = driver_file();
    for (auto _ : state) {
        const std::string bytes = driver_encode(*file);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_DriverEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, then each of our times over libjpeg's.
class _overhead_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.iterations > 0) ms_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::pair<const char*, const char*> pairs[] = {
            {"BM_DriverDecode/real_time", "BM_LibjpegDecode/real_time"},
            {"BM_DriverDecodePortrait/real_time", "BM_DriverDecode/real_time"},
            {"BM_DriverOpenIntoInternal/real_time", "BM_LibjpegDecode/real_time"},
            {"BM_DriverEncode/real_time", "BM_LibjpegEncode/real_time"},
        };
        for (const auto& [ours, theirs] : pairs)
            if (ms_.count(ours) && ms_.count(theirs))
                std::printf("%-40s %8.1f ms = %.2f x libjpeg (%.1f ms)\n", ours, ms_[ours], ms_[ours] / ms_[theirs],
                            ms_[theirs]);
        // Both encoders did the same work only if they wrote the same file.
        if (ms_.count("BM_DriverEncode/real_time") && ms_.count("BM_LibjpegEncode/real_time"))
            std::printf("encoded files: %s\n",
                        driver_encode(*driver_file()) == raw_encode(rendered_samples().get_raster().data())
                            ? "the same bytes"
                            : "DIFFERENT bytes: the encoders did not do the same work");
    }

private:
    std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    _overhead_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
