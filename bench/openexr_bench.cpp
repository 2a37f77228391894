// Reading and writing a 24-megapixel (6000 x 4000) half RGB OpenEXR file,
// PIZ and ZIP, in memory, beside OpenEXR's RGBA interface alone in this
// program:
//   ours, decode (create_image)           vs  RgbaInputFile reading all rows
//   ours, file -> internal image          vs  the above plus the colour
//                                             conversion alone
//   ours, internal image -> file          vs  RgbaOutputFile writing the
//                                             same halves, plus the colour
//                                             conversion alone
// Both sides run on one thread (OpenEXR's global thread count stays 0);
// pixels per second in every report.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfStdIO.h>

#include "picture_size.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/OpenEXR_input.h"
#include "vivirovar/io/OpenEXR_output.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/utils/locus.h"

namespace {

using namespace vov;

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;

// The static local runs both initializations once, on the first call, and later calls do nothing.
// Every benchmark that reads through the library calls this first.
void init_library() {
    static const bool done = [] {
        color::color_init();
        utils::locus::init();
        return true;
    }();
    (void)done;
}

// Photograph-like linear values: smooth gradients with noise.
const std::vector<Imf::Rgba>& halves() {
    // A fixed seed of 7 gives the same values on every run. The base runs from 0.05 at x = 0 to
    // about 0.95 at the far corner. Green and blue are 0.8 and 0.6 of it, each channel gets its
    // own noise within ±0.01, and alpha is 1.
    static const std::vector<Imf::Rgba> px = [] {
        std::vector<Imf::Rgba> v(static_cast<std::size_t>(kPixels));
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float base = 0.05f + 0.9f * float(x) / kWidth * float(y + 100) / (kHeight + 100);
                v[std::size_t(y) * kWidth + x] =
                    Imf::Rgba(half(base + noise(rng)), half(base * 0.8f + noise(rng)), half(base * 0.6f + noise(rng)), 1.f);
            }
        return v;
    }();
    return px;
}

// The inner scope destroys the writer before os.str() is read, so whatever the writer completes on
// destruction is in the returned bytes. The thread count of 0 keeps writing on the calling thread.
std::string openexr_file(Imf::Compression compression) {
    Imf::StdOSStream os;
    {
        Imf::Header header(kWidth, kHeight);
        header.compression() = compression;
        Imf::RgbaOutputFile file(os, header, Imf::WRITE_RGB, 0);
        // The strides are in Rgba units: 1 per pixel and kWidth per row.
        file.setFrameBuffer(halves().data(), 1, kWidth);
        file.writePixels(kHeight);
    }
    return os.str();
}

// The first call builds both files. Any compression other than PIZ gets the ZIP file.
const std::string& file_of(Imf::Compression c) {
    static const std::string piz = openexr_file(Imf::PIZ_COMPRESSION);
    static const std::string zip = openexr_file(Imf::ZIP_COMPRESSION);
    return c == Imf::PIZ_COMPRESSION ? piz : zip;
}

// Opened once from the ZIP file; it is the source for the write benchmark and for the conversion
// back.
const image::_internal_image& internal_image() {
    static const std::unique_ptr<image::_internal_image> img = [] {
        init_library();
        std::istringstream in(file_of(Imf::ZIP_COMPRESSION));
        io::openexr_input::_input_openexr_factory f;
        std::unique_ptr<io::_input_file_itf> file(f.create_file(in));
        return std::unique_ptr<image::_internal_image>(cmss::_cmss(true).convert_to_internal(
            file->create_image(g_task_controller_dummy), g_task_controller_dummy, cmss::RI_PERCEPTUAL));
    }();
    return *img;
}

// The argument is the Imf::Compression enumerator registered by compressions().
Imf::Compression compression_of(const benchmark::State& state) { return Imf::Compression(state.range(0)); }

// Items are pixels for every benchmark here.
void done(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kPixels); }

void BM_OursDecode(benchmark::State& state) {
    init_library();
    const std::string& bytes = file_of(compression_of(state));
    io::openexr_input::_input_openexr_factory f;
    for (auto _ : state) {
        // The stream is built inside the loop, so copying the bytes into it is timed.
        std::istringstream in(bytes);
        std::unique_ptr<io::_input_file_itf> file(f.create_file(in));
        std::unique_ptr<image::_generic_image> img(file->create_image(g_task_controller_dummy));
        benchmark::DoNotOptimize(img.get());
    }
    done(state);
}

// The buffer is allocated once, and readPixels covers rows 0 to kHeight - 1 inclusive, which is
// every row.
void BM_OpenExrRead(benchmark::State& state) {
    const std::string& bytes = file_of(compression_of(state));
    std::vector<Imf::Rgba> px(static_cast<std::size_t>(kPixels));
    for (auto _ : state) {
        Imf::StdISStream is;
        is.str(bytes);
        Imf::RgbaInputFile file(is, 0);
        file.setFrameBuffer(px.data(), 1, kWidth);
        file.readPixels(0, kHeight - 1);
        benchmark::DoNotOptimize(px.data());
    }
    done(state);
}

void BM_OursReadToInternal(benchmark::State& state) {
    init_library();
    const std::string& bytes = file_of(compression_of(state));
    io::openexr_input::_input_openexr_factory f;
    for (auto _ : state) {
        std::istringstream in(bytes);
        std::unique_ptr<io::_input_file_itf> file(f.create_file(in));
        // Decoding and conversion are timed together. BM_ConversionToInternal times the conversion
        // alone.
        std::unique_ptr<image::_internal_image> img(cmss::_cmss(true).convert_to_internal(
            file->create_image(g_task_controller_dummy), g_task_controller_dummy, cmss::RI_PERCEPTUAL));
        benchmark::DoNotOptimize(img.get());
    }
    done(state);
}

// The colour conversion alone: a linear sRGB float bitmap to the internal
// image, and the internal image back to linear sRGB floats.
void BM_ConversionToInternal(benchmark::State& state) {
    init_library();
    for (auto _ : state) {
        // The untimed part allocates a fresh bitmap for each iteration and fills it from the
        // halves.
        state.PauseTiming();
        auto* bitmap = new image::_bitmap_image_common<float>(
            new image::_bitmap_image_meta(kWidth, kHeight, color::_colorspace_sRGB::create(false)));
        const std::vector<Imf::Rgba>& h = halves();
        float* r = bitmap->get_raster().data();
        // Pixel k goes to floats 3k, 3k + 1 and 3k + 2. Alpha is dropped.
        for (std::size_t k = 0; k < h.size(); ++k) {
            r[3 * k] = h[k].r;
            r[3 * k + 1] = h[k].g;
            r[3 * k + 2] = h[k].b;
        }
        state.ResumeTiming();
        std::unique_ptr<image::_internal_image> img(
            cmss::_cmss(true).convert_to_internal(bitmap, g_task_controller_dummy, cmss::RI_PERCEPTUAL));
        benchmark::DoNotOptimize(img.get());
    }
    done(state);
}

void BM_ConversionFromInternal(benchmark::State& state) {
    // The bitmap is allocated once, and each iteration converts into it again.
    const image::_internal_image& img = internal_image();
    image::_bitmap_image_common<float> bitmap(
        new image::_bitmap_image_meta(kWidth, kHeight, color::_colorspace_sRGB::create(false)));
    for (auto _ : state) {
        cmss::_cmss(true).convert_from_internal(img, bitmap, g_task_controller_dummy, cmss::RI_PERCEPTUAL);
        benchmark::DoNotOptimize(bitmap.get_raster().data());
    }
    done(state);
}

void BM_OursWrite(benchmark::State& state) {
    const image::_internal_image& img = internal_image();
    io::_openexr_output_factory f;
    std::unique_ptr<io::_output_file_itf> file(f.create_file(img.get_meta(), false));
    configuration::_config_params p;
    // The range argument picks "piz" or "zip" for the parameter named by the factory.
    p.set_string(io::_openexr_output_factory::m_compression.name, compression_of(state) == Imf::PIZ_COMPRESSION ? L"piz" : L"zip");
    file->set_parameters(p);
    for (auto _ : state) {
        std::ostringstream out;
        file->save(img, out, cmss::_cmss(true), g_task_controller_dummy);
        // tellp gives the written length, which keeps the save from being optimized away.
        benchmark::DoNotOptimize(out.tellp());
    }
    done(state);
}

void BM_OpenExrWrite(benchmark::State& state) {
    // Generates the halves before the loop, so the first timed iteration does not pay for them.
    halves();
    for (auto _ : state) {
        Imf::StdOSStream os;
        Imf::Header header(kWidth, kHeight);
        header.compression() = compression_of(state);
        Imf::RgbaOutputFile file(os, header, Imf::WRITE_RGB, 0);
        file.setFrameBuffer(halves().data(), 1, kWidth);
        file.writePixels(kHeight);
        benchmark::DoNotOptimize(os.tellp());
    }
    done(state);
}

void compressions(benchmark::internal::Benchmark* b) {
    // Runs every benchmark once with PIZ and once with ZIP, labelled by the compression argument.
    b->ArgName("compression")->Arg(Imf::PIZ_COMPRESSION)->Arg(Imf::ZIP_COMPRESSION);
    // Exactly two iterations per run instead of a count chosen by the library.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
}

BENCHMARK(BM_OursDecode)->Apply(compressions);
BENCHMARK(BM_OpenExrRead)->Apply(compressions);
BENCHMARK(BM_OursReadToInternal)->Apply(compressions);
// The conversions have no compression argument and take the same unit, timing and iteration count
// directly.
BENCHMARK(BM_ConversionToInternal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OursWrite)->Apply(compressions);
BENCHMARK(BM_OpenExrWrite)->Apply(compressions);
BENCHMARK(BM_ConversionFromInternal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
