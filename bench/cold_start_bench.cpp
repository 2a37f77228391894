// The first call of a process beside the same call repeated in it, each
// measurement in a fresh process: opening a 24-megapixel JPEG into the
// internal image, merging three bracketed 24-megapixel 8-bit frames,
// converting the internal image into an 8-bit sRGB bitmap, and an edit (a
// deep copy of the image, as the editor keeps the previous state, then the
// contrast transformation on it).
//
// The benchmark runs this program again per iteration with "--step <name>
// <threads>": that process starts the library, makes its input with plain
// loops (not on the library's thread pool), then times the first call,
// and the call three times more (its result freed between calls), and prints
// the first time, the median of the others and the minor page faults of
// each. The reported time is the first call's; the counters give the warm
// time and cold / warm. Run it pinned (taskset) for the one-thread figures.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "picture_size.h"
#include "process_memory.h"
#include "quiet_stdout.h"
#include "radiance_error.h"
#include "synthetic_photo.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/config_params.h"
#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/transform/init.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "zuzivu/threads.h"

namespace {

using vov::image::_bitmap_image_uint8;
using vov::image::_internal_image;

using vov_bench::kHeight;
using vov_bench::kWidth;
constexpr int kWarmCalls = 3;

std::string g_self;  // this program, for the measured processes

// The JPEG the open step reads: named for the benchmark's own process, so
// that runs side by side do not overwrite or remove each other's file; the
// measured processes find the name in their environment.
constexpr const char* kJpegPathVariable = "VOV_COLD_START_JPEG";

std::string jpeg_path() {
    if (const char* given = std::getenv(kJpegPathVariable)) return given;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vov-cold-start-bench-" + std::to_string(getpid()) + ".jpg"))
                                 .string();
    setenv(kJpegPathVariable, path.c_str(), 1);
    return path;
}

void start_library() {
    vov::init();
    vov::io::init();
    vov::transformation::init();
}

// ---------------------------------------------------------------------------
// Inputs, made with plain loops.

std::unique_ptr<_internal_image> make_internal() {
    auto img = std::make_unique<_internal_image>(
        new vov::image::_internal_image_meta(kWidth, kHeight, 0.5f), _internal_image::_unset{});
    for (int y = 0; y < kHeight; ++y) {
        float* b = img->channelb().row_begin(y);
        float* e = img->channele().row_begin(y);
        float* f = img->channelf().row_begin(y);
        for (int x = 0; x < kWidth; ++x) {
            b[x] = 0.05f + 2.f * float((x * 7 + y * 3) % 997) / 997.f;
            e[x] = 0.1f * float(x - kWidth / 2) / kWidth;
            f[x] = 0.1f * float(y - kHeight / 2) / kHeight;
        }
    }
    return img;
}

std::unique_ptr<_bitmap_image_uint8> make_srgb8() {
    return std::make_unique<_bitmap_image_uint8>(new vov::image::_bitmap_image_meta(
        kWidth, kHeight, vov::color::_colorspace_sRGB::create(false)));
}

std::vector<std::unique_ptr<_bitmap_image_uint8>> make_bracket() {
    const std::vector<float> radiance = vov_bench::bracket_radiance(kWidth, kHeight, 12.f);
    std::vector<std::unique_ptr<_bitmap_image_uint8>> frames;
    for (const float gain : {1.f, 4.f, 16.f}) {
        frames.push_back(make_srgb8());
        unsigned char* out = frames.back()->get_raster().data();
        for (std::size_t i = 0; i < radiance.size(); ++i)
            out[i] = (unsigned char)std::lround(std::min(radiance[i] * gain, 1.f) * 255.f);
    }
    return frames;
}

// ---------------------------------------------------------------------------
// The steps: each makes its input once and returns the call to time.

using Call = std::function<void()>;

Call open_step() {
    auto params = std::make_shared<vov::configuration::_config_params>();
    params->set_string("file", std::filesystem::path(jpeg_path()).wstring());
    params->set_string("format", L"jpeg");
    auto result = std::make_shared<std::unique_ptr<_internal_image>>();
    return [params, result] {
        result->reset();
        result->reset(vov::io::_input_driver().create_image(
            vov::g_task_controller_dummy, vov::cmss::_cmss(true), *params));
    };
}

Call merge_step() {
    auto frames = std::make_shared<std::vector<std::unique_ptr<_bitmap_image_uint8>>>(make_bracket());
    auto result = std::make_shared<std::unique_ptr<vov::image::_generic_image>>();
    return [frames, result] {
        const vov_bench::QuietStdout quiet;  // the merge's diagnostic lines
        result->reset();
        std::vector<vov::hdri::_merge_raster> series;
        for (const auto& frame : *frames)
            series.emplace_back(vov::hdri::_merge_raster::linear_raster(
                *frame, L"frame", vov::g_task_controller_dummy));
        result->reset(vov::hdri::HDRi_merge_series(series, vov::g_task_controller_dummy, false));
    };
}

Call conversion_step() {
    std::shared_ptr<_internal_image> image = make_internal();
    auto result = std::make_shared<std::unique_ptr<_bitmap_image_uint8>>();
    return [image, result] {
        result->reset();
        *result = make_srgb8();
        vov::cmss::_cmss(true).convert_from_internal(*image, **result, vov::g_task_controller_dummy,
                                                     vov::cmss::RI_PERCEPTUAL);
    };
}

Call edit_step() {
    std::shared_ptr<_internal_image> image = make_internal();
    auto result = std::make_shared<std::unique_ptr<_internal_image>>();
    auto params = std::make_shared<vov::configuration::_config_params>();
    params->set_float("contrast.gamma", 1.5f);
    params->set_float("contrast.Binvariant", 0.3f);
    return [image, result, params] {
        result->reset();
        auto copy = std::make_unique<_internal_image>(
            new vov::image::_internal_image_meta(kWidth, kHeight, image->get_B0()),
            _internal_image::_unset{});
        copy->resize_raster(kWidth, kHeight, image->channelb(), image->channele(),
                            image->channelf());
        vov::transformation::_transform_driver().run("contrast", *copy, *params,
                                                    vov::g_task_controller_dummy);
        *result = std::move(copy);
    };
}

std::optional<Call> make_step(const std::string& name) {
    if (name == "open") return open_step();
    if (name == "merge") return merge_step();
    if (name == "conversion") return conversion_step();
    if (name == "edit") return edit_step();
    return std::nullopt;
}

using vov_bench::minor_faults;

struct Timed {
    double ms;
    long faults;
};

Timed timed(const Call& call) {
    const long faults = minor_faults();
    const auto t0 = std::chrono::steady_clock::now();
    call();
    const auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(t1 - t0).count(), minor_faults() - faults};
}

// The measured process: "cold_ms warm_ms cold_faults warm_faults".
int run_step(const std::string& name, int threads) {
    std::optional<tbb::global_control> limit;
    if (threads > 0) limit.emplace(tbb::global_control::max_allowed_parallelism, std::size_t(threads));
    start_library();
    const std::optional<Call> call = make_step(name);
    if (!call) return 2;
    const Timed cold = timed(*call);
    std::vector<Timed> warm;
    for (int i = 0; i < kWarmCalls; ++i) warm.push_back(timed(*call));
    std::sort(warm.begin(), warm.end(), [](const Timed& a, const Timed& b) { return a.ms < b.ms; });
    const Timed& median = warm[warm.size() / 2];
    std::printf("%.3f %.3f %ld %ld\n", cold.ms, median.ms, cold.faults, median.faults);
    return 0;
}

// ---------------------------------------------------------------------------
// The benchmark: one fresh process per iteration.

bool measure_in_child(const std::string& name, int threads, double out[4]) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string threads_text = std::to_string(threads);
    std::vector<char*> argv = {const_cast<char*>(g_self.c_str()), const_cast<char*>("--step"),
                               const_cast<char*>(name.c_str()),
                               const_cast<char*>(threads_text.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, g_self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(fds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    // The last line: the step may print lines of its own before it.
    const std::size_t last = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
    const std::string line = last == std::string::npos ? text : text.substr(last + 1);
    return std::sscanf(line.c_str(), "%lf %lf %lf %lf", &out[0], &out[1], &out[2], &out[3]) == 4;
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void ColdStart(benchmark::State& state, const std::string& name) {
    const int threads = int(state.range(0));
    std::vector<double> cold, warm, cold_faults, warm_faults;
    for (auto _ : state) {
        double r[4];
        if (!measure_in_child(name, threads, r)) {
            state.SkipWithError("the measured process failed");
            return;
        }
        state.SetIterationTime(r[0] * 1e-3);
        cold.push_back(r[0]);
        warm.push_back(r[1]);
        cold_faults.push_back(r[2]);
        warm_faults.push_back(r[3]);
    }
    const double c = median_of(cold), w = median_of(warm);
    state.counters["cold_ms"] = c;
    state.counters["warm_ms"] = w;
    state.counters["cold/warm"] = c / w;
    state.counters["cold_faults"] = median_of(cold_faults);
    state.counters["warm_faults"] = median_of(warm_faults);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}

void write_jpeg() {
    start_library();
    const std::unique_ptr<_internal_image> image = make_internal();
    vov::configuration::_config_params params;
    params.set_string("file", std::filesystem::path(jpeg_path()).wstring());
    params.set_string("format", L"jpeg");
    vov::io::_output_driver().save_image(vov::cmss::_cmss(true), *image, params,
                                         vov::g_task_controller_dummy);
}

}  // namespace

int main(int argc, char** argv) {
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    if (argc == 4 && std::strcmp(argv[1], "--step") == 0)
        return run_step(argv[2], std::atoi(argv[3]));
    write_jpeg();
    for (const char* name : {"open", "merge", "conversion", "edit"})
        benchmark::RegisterBenchmark((std::string("ColdStart_") + name).c_str(), ColdStart,
                                     std::string(name))
            ->Arg(1)
            ->Arg(0)
            ->ArgName("threads")
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(jpeg_path());
    return 0;
}
