// Writing and reading the Vav file layout of a 24-megapixel image whose
// codec blocks hold one byte per pixel: the cost of the container itself
// (strip placement, CRC-32 of every block, copies), apart from the codec.
// Items are pixels of the image.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "picture_size.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/iobase/basic_types.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kWidth;

std::string bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t k = 0; k < n; ++k) s[k] = char((k * 2654435761u) >> 13);
    return s;
}

// Levels 1/3 the size of the next, the last at full size.
vov::iVav::_compressed_data layout() {
    vov::iVav::_compressed_data d;
    d.m_metalayer.width = kWidth;
    d.m_metalayer.height = kHeight;
    d.m_background.codelengthsB = bytes(600);
    d.m_background.codelengthsC = bytes(400);
    int w = kWidth, h = kHeight;
    for (int k = 0; k < 5; ++k) {
        d.m_tiles.insert(d.m_tiles.begin(), {w, h, bytes(std::size_t(w) * h)});
        w = (w + 2) / 3;
        h = (h + 2) / 3;
    }
    d.m_background.i32MiniatureWidth = w;
    d.m_background.i32MiniatureHeight = h;
    d.m_background.miniature = bytes(std::size_t(w) * h * 8);
    return d;
}

// Writes the layout into the stream.
void write(const vov::iVav::_compressed_data& d, std::iostream& out) {
    vov::image::_bitmap_image_uint8 thumbnail(
        new vov::image::_bitmap_image_meta(256, 171, vov::color::_colorspace_sRGB::create(true)));
    std::memset(thumbnail.get_raster().data(), 0x80, std::size_t(thumbnail.get_raster().size()));
    const vov::image::_internal_image_meta meta(kWidth, kHeight, 0.25f);
    vov::io::vav_output::_ovrxfile file(d, thumbnail, meta);
    vov::io::basic_types::_writer_be writer(out);
    file.save(writer);
}

void BM_WriteVavLayout(benchmark::State& state) {
    vov::color::color_init();
    const auto d = layout();
    // A real file, as saves go through one.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vav_layout_bench_XXXXXX").string();
    char* name = pattern.data();
    const int fd = mkstemp(name);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    for (auto _ : state) {
        std::fstream out(name, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
        write(d, out);
        out.flush();
        benchmark::DoNotOptimize(out.tellp());
    }
    std::remove(name);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_WriteVavLayout)->Unit(benchmark::kMillisecond);

void BM_ReadVavLayoutBlocks(benchmark::State& state) {
    vov::color::color_init();
    std::stringstream out;
    write(layout(), out);
    const std::string file = out.str();
    for (auto _ : state) {
        std::istringstream in(file);
        vov::io::vav_input::_vav_tifffile vav(in);
        vov::iVav::_compressed_data back;
        vav.read_blocks(back, vov::g_task_controller_dummy);
        benchmark::DoNotOptimize(back.m_tiles.back().data.size());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_ReadVavLayoutBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
