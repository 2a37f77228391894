// The plug-in's build of the library: the 24-megapixel scene saved
// as Vav (precision 0.5) through the plug-in's output driver from a parsed
// token configuration, and read back through its input driver and the
// conversion into the internal image, on every thread. The peer is the
// editor's build of the same codec calls, vav_codec_bench's BM_VavEncode/5
// and BM_VavDecode/5; these add the file on disk and the drivers.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "vav_scene.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/config_node.h"
#include "vivirovar/configuration.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/utils/charconv.h"

namespace {

using vov::configuration::_config_node;
using vov::configuration::_configuration;
using vov::image::_internal_image;

using vov_bench::kPixels;
using vov_bench::scene;

std::wstring file_name() {
    const std::string name = "plugin_vav_bench_" + std::to_string(getpid()) + ".vav";
    return vov::utils::_charconv::utf82wcs((std::filesystem::temp_directory_path() / name).string());
}

void save() {
    const vov::cmss::_cmss cmss(true);
    _configuration config;
    _config_node& output = config.register_subnode(
        _config_node("output", "Output driver options", false, true, false));
    const vov::io::_output_driver driver(output);
    config.parse_cmdline(
        {L"output", L"file", file_name(), L"format", L"vav", L"vav", L"precision", L"0.5"});
    // The saver does not change the image.
    driver.save_image(cmss, const_cast<_internal_image&>(scene()),
                      config.get_parsed_subnodes("output").at(0));
}

std::unique_ptr<_internal_image> load() {
    const vov::cmss::_cmss cmss(true);
    _config_node input("input", "input call", false, true, false);
    const vov::io::_input_driver driver(input);
    _config_node call(input);
    call.parse_cmdline(0, {L"file", file_name(), L"format", L"vav"});
    return std::unique_ptr<_internal_image>(driver.create_image(cmss, call));
}

void BM_PluginVavSave(benchmark::State& state) {
    vov::init();
    vov::io::init();
    scene();
    for (auto _ : state) save();
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPixels));
}

void BM_PluginVavLoad(benchmark::State& state) {
    vov::init();
    vov::io::init();
    save();
    std::unique_ptr<_internal_image> image;
    for (auto _ : state) image = load();
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPixels));
    std::remove(vov::utils::_charconv::wcs2utf8(file_name()).c_str());
}

}  // namespace

BENCHMARK(BM_PluginVavSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PluginVavLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
