// The plug-in VAV run by the stand-in host: opening and saving a
// 24-megapixel Vav file through PluginMain's selector sequences (decode,
// rendering into the built-in XYZ profile and hand-over to the host; the
// host's channels read back, conversion, encoding, the temporary file and
// the copy into the host's file), on all threads. The peer is the editor's
// library doing the same work on the same file directly: decoding and
// rendering into a float XYZ bitmap, and converting such a bitmap and
// writing it as Vav.
//
// The plug-in gives the memory its library keeps for reuse back to the host
// in the call that ends an operation, so every open and save through it
// starts with none; the peer gives its kept memory back the same way, at
// the end of each of its runs and inside the timing. Memory given back a
// while ago costs more to touch again than memory given back a moment ago
// (a virtual machine's host reclaims it, the caches have lost it): giving
// it back at the start of the peer's run instead would hand the peer what
// it had just used and the plug-in what was given back one benchmark
// earlier.
//
// peak_MB is the process's peak resident memory when the run ends; run one
// benchmark at a time (--benchmark_filter) to read it for that run alone.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "process_memory.h"
#include "ratio_reporter.h"
#include "stand_in_host.h"
#include "thread_limit.h"
#include "vav_scene.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/init.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/utils/autobuf_pool.h"

namespace {

using vov::image::_bitmap_image_common;
using vov::image::_internal_image;
using vov_bench::kPixels;

std::string file_name(const char* suffix) {
    return "/tmp/plugin_host_bench_" + std::to_string(getpid()) + suffix;
}

void save_internal(const _internal_image& image, const std::string& path) {
    const vov::cmss::_cmss cmss(true);
    vov::io::vav_output::_vav_output_factory factory;
    std::unique_ptr<vov::io::_output_file_itf> file(factory.create_file(image.get_meta(), false));
    vov::configuration::_config_params params;
    params.set_string("precision", L"1.0");
    file->set_parameters(params);
    std::ofstream out(path, std::ios::binary);
    file->save(image, out, cmss, vov::g_task_controller_dummy);
}

// Gives back the memory the editor's library kept for reuse.
void give_back_kept() { vov::utils::_block_pool::instance().trim(); }

// The scene saved once by the editor's library, and the plug-in's profile.
struct Fixture {
    Fixture() : host(VAV_PLUGIN_PATH) {
        vov::init();
        save_internal(vov_bench::scene(), input);
        give_back_kept();
        host.open(input);
        document = host.document();
    }
    ~Fixture() {
        std::remove(input.c_str());
        std::remove(output.c_str());
    }
    const std::string input = file_name(".vav");
    const std::string output = file_name("_out.vav");
    vav_host::StandInHost host;
    vav_host::Document document;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::unique_ptr<_bitmap_image_common<float>> xyz_bitmap(int w, int h, const std::string& profile) {
    auto* meta = new vov::image::_bitmap_image_meta(w, h,
                                                    vov::color::_colorspace_ICC::create(profile));
    return std::make_unique<_bitmap_image_common<float>>(meta);
}

// Runs one open or save of the fixture per iteration on all threads and
// reports pixels per second and the peak memory.
template <class Run>
void measure(benchmark::State& state, Run&& run) {
    const auto pool = vov_bench::thread_limit(state);
    Fixture& f = fixture();
    for (auto _ : state) run(state, f);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPixels));
    state.counters["peak_MB"] = vov_bench::peak_rss_MiB();
}

void BM_PluginOpen(benchmark::State& state) {
    measure(state, [](benchmark::State& s, Fixture& f) {
        const auto calls = f.host.open(f.input);
        if (calls.size() != 4 || calls.back().result != 0) s.SkipWithError("open failed");
    });
}

void BM_LibraryOpen(benchmark::State& state) {
    measure(state, [](benchmark::State&, Fixture& f) {
        {
            std::ifstream in(f.input, std::ios::binary);
            std::unique_ptr<vov::io::_input_file_itf> file(
                vov::io::vav_input::_input_vav_factory().create_file(in));
            std::unique_ptr<vov::image::_generic_image> image(
                file->create_image(vov::g_task_controller_dummy));
            auto bitmap = xyz_bitmap(f.document.width, f.document.height, f.document.profile);
            vov::cmss::_cmss(true).convert_from_internal(*image, *bitmap,
                                                         vov::cmss::_rendering_intent(0));
            benchmark::DoNotOptimize(bitmap->get_raster().data());
        }
        give_back_kept();
    });
}

void BM_PluginSave(benchmark::State& state) {
    measure(state, [](benchmark::State& s, Fixture& f) {
        const auto calls = f.host.save(f.output, f.document, false);
        if (calls.empty() || calls.back().result != 0) s.SkipWithError("save failed");
    });
}

void BM_LibrarySave(benchmark::State& state) {
    measure(state, [](benchmark::State&, Fixture& f) {
        {
            auto bitmap = xyz_bitmap(f.document.width, f.document.height, f.document.profile);
            std::copy(f.document.rgb.begin(), f.document.rgb.end(), bitmap->get_raster().data());
            std::unique_ptr<_internal_image> image(vov::cmss::_cmss(true).convert_to_internal(
                bitmap.release(), vov::cmss::_rendering_intent(0)));
            save_internal(*image, f.output);
        }
        give_back_kept();
    });
}

}  // namespace

BENCHMARK(BM_PluginOpen)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryOpen)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PluginSave)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibrarySave)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    vov_bench::RatioReporter reporter(
        {{"BM_PluginOpen", "BM_LibraryOpen"}, {"BM_PluginSave", "BM_LibrarySave"}},
        "the editor's library");
    return vov_bench::run_with_ratios(argc, argv, reporter);
}
