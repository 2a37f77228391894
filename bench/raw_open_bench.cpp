// Opening a 24-megapixel (6000 x 4000) camera raw file, a DNG of a 16-bit
// RGGB mosaic made with the tests' synthetic DNG writer, through the input
// driver as the editor opens raw files: the probe, and the picture
// undeveloped for the editor's own development ("raw.libraw" false) or
// developed by LibRaw. Also the probe alone, and the probe with the
// metadata (what the open dialog's preview reads). Wall-clock time: LibRaw
// may work in another process. Pixels per second in every report.
//
// The program uses nothing but the library's input driver, so that the
// same source measures one build of the library against another: built
// beside a build of an earlier commit, the two programs run in turns:
//   for i in $(seq 8); do
//     old/bench/raw_open_bench --benchmark_min_time=2
//     new/bench/raw_open_bench --benchmark_min_time=2
//   done

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "picture_size.h"
#include "support/synthetic_dng.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/color.h"
#include "vivirovar/config_params.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/utils/locus.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;

// The DNG, written once into the folder for temporary files and removed at
// exit.
class RawFile {
public:
    RawFile() {
        vov::color::color_init();
        vov::utils::locus::init();
        vov::io::init();
        const char* folder = std::getenv("TMPDIR");
        m_path = std::string(folder && *folder ? folder : "/tmp") + "/raw_open_bench-" + std::to_string(::getpid()) + ".dng";
        vov_test::_dng_shot shot;
        shot.width = kWidth;
        shot.height = kHeight;
        shot.black = 64;
        shot.white = 16383;
        std::ofstream(m_path, std::ios::binary) << vov_test::synthetic_dng(shot);
    }
    ~RawFile() { std::remove(m_path.c_str()); }

    std::wstring path() const { return std::wstring(m_path.begin(), m_path.end()); }

private:
    std::string m_path;
};

const RawFile& raw_file() {
    static const RawFile file;
    return file;
}

std::unique_ptr<vov::io::_input_file_itf> open(std::istream& stream, bool developed) {
    vov::configuration::_config_params params;
    params.set_string("format", L"raw");
    params.set_bool("raw.libraw", developed);
    return std::unique_ptr<vov::io::_input_file_itf>(vov::io::_input_driver().create_ifile(params, stream));
}

// The probe, the metadata when asked, the picture when asked.
void Open(benchmark::State& state, bool meta, bool picture, bool developed) {
    const std::wstring path = raw_file().path();
    for (auto _ : state) {
        vov::io::_basic_zorifstream stream(path, std::ios::binary);
        const auto file = open(stream, developed);
        if (meta) std::unique_ptr<vov::image::_generic_image_meta>(file->create_meta());
        if (picture) {
            std::unique_ptr<vov::image::_generic_image> image(file->create_image(vov::g_task_controller_dummy));
            benchmark::DoNotOptimize(image.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void OpenRawUndeveloped(benchmark::State& state) { Open(state, false, true, false); }
void OpenRawDeveloped(benchmark::State& state) { Open(state, false, true, true); }
void ProbeRaw(benchmark::State& state) { Open(state, false, false, false); }
void ProbeRawWithMeta(benchmark::State& state) { Open(state, true, false, false); }

}  // namespace

BENCHMARK(OpenRawUndeveloped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenRawDeveloped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ProbeRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ProbeRawWithMeta)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
