// The memory of Batch Processing, measured where the batch's figures come
// from (core/batch/batch_parallelism.h):
//
// - PerPixel/<recipe>/<source>/<result>: the peak resident memory of one
//   12-megapixel image processed alone, from its decoding to its saved
//   file, above the process's level before it, per pixel; for a camera raw
//   source also its decoder process's own peak and what that process adds
//   to the editor's peak (the peak of the two together, sampled, beyond the
//   editor's own), per pixel. (The system's figure for waited-for children,
//   getrusage's, is no measure: a child counts the editor's memory, which it
//   shares from its start until it runs the decoder.)
//   Recipes: 0 Fast, 1 Optimal, 2 High-Quality (the built-in ones), 3 the
//   heaviest single steps (shadows and highlights, local contrast, noise
//   elimination, veiling glare, sharpness, free rotation) in one recipe.
//   Sources: 0 JPEG, 1 16-bit TIFF, 2 DNG; results: 0 JPEG, 1 16-bit TIFF,
//   2 Vav.
// - Mixed/<order>/<in flight>: 6 photographs of 12 megapixels and 3
//   panoramas of 60 megapixels (one alone fills the budget), small ones
//   first, large ones first or alternating, with the Fast recipe into JPEG,
//   side by side (0) and one after another (1): the peak above the level
//   before the run, the seconds, and what the process holds after the run
//   once it has given back its freed memory, as the batch task does.
//
// The report ends with the ratio of the peaks side by side to one after
// another, for each order. Measure in a Release build; the sources take
// about 1 GB of the temporary folder.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/batch/batch_parallelism.h"
#include "core/batch/batch_processor.h"
#include "core/document/freed_memory.h"
#include "core/facade/doraravovoz.h"
#include "core/facade/progress_reporter.h"
#include "core/recipes/recipe.h"
#include "core/recipes/recipe_folder.h"
#include "editor/synthetic_photo.h"
#include "process_memory.h"
#include "ratio_reporter.h"
#include "support/synthetic_dng.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/output_driver.h"

namespace {

using vov::configuration::_config_params;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kLargeWidth = 10000, kLargeHeight = 6000;
constexpr int kSmallFiles = 6, kLargeFiles = 3;

const char* const kSourceNames[] = {"JPEG", "TIFF 16 bit", "DNG"};
const char* const kResultNames[] = {"JPEG", "TIFF 16 bit", "Vav"};
const char* const kRecipeNames[] = {"Fast", "Optimal", "High-Quality", "the heaviest steps"};
const char* const kOrderNames[] = {"small ones first", "large ones first", "alternating"};

_config_params resultParams(int result) {
    _config_params save;
    switch (result) {
    case 0:
        save.set_string("format", L"jpeg");
        break;
    case 1:
        save.set_string("format", L"tiff");
        save.set_string("tiff.type", L"16bit");
        break;
    default:
        save.set_string("format", L"vav");
        break;
    }
    return save;
}

struct Sources {
    QTemporaryDir dir;
    std::array<QString, 3> photo;  // by source kind
    QStringList smalls, larges;
    std::array<QString, 4> recipes;

    Sources() {
        _doraravovoz::instance();
        photo[0] = dir.filePath("photo.jpg");
        if (!vov_bench::textured_photo(kWidth, kHeight).save(photo[0], "JPEG", 92)) std::abort();
        // The same photograph as a 16-bit TIFF, written by the library.
        {
            _config_params in, out = resultParams(1);
            in.set_string("file", photo[0].toStdWString());
            photo[1] = dir.filePath("photo.tif");
            out.set_string("file", photo[1].toStdWString());
            const vov::cmss::_cmss cms(true);
            const std::unique_ptr<vov::image::_internal_image> image(
                vov::io::_input_driver().create_image(vov::g_task_controller_dummy, cms, in));
            vov::io::_output_driver().save_image(cms, *image, out, vov::g_task_controller_dummy);
        }
        {
            vov_test::_dng_shot shot;
            shot.width = kWidth;
            shot.height = kHeight;
            photo[2] = dir.filePath("photo.dng");
            std::ofstream(photo[2].toStdString(), std::ios::binary) << vov_test::synthetic_dng(shot);
        }
        for (int i = 0; i < kSmallFiles; ++i) {
            smalls << dir.filePath(QString("small%1.jpg").arg(i));
            if (!QFile::copy(photo[0], smalls.back())) std::abort();
        }
        const QString large = dir.filePath("large0.jpg");
        if (!vov_bench::textured_photo(kLargeWidth, kLargeHeight).save(large, "JPEG", 92)) std::abort();
        larges << large;
        for (int i = 1; i < kLargeFiles; ++i) {
            larges << dir.filePath(QString("large%1.jpg").arg(i));
            if (!QFile::copy(large, larges.back())) std::abort();
        }
        for (int r = 0; r < 3; ++r) {
            recipes[r] = dir.filePath(QString::fromLatin1(_recipe_folder::builtIns()[r].file));
            _recipe_folder::createDefaultRecipe(recipes[r]);
        }
        recipes[3] = dir.filePath("heaviest.recipe");
        vov::image::_recipe(QVector<QString>{"Shadow Highlight 2(-2.000EV, 0.800, 1.000, 5.000%, 2)",
                                             "Local Contrast 2(0.830, 4.000%, 3)",
                                             "Noise Elimination Brightness(3.000pix, 1.000)",
                                             "Noise Elimination Color(3.000pix, 32.000)",
                                             "Veiling Glare(-2.47EV, 30%)", "Sharpness 2(1.000, 0.300pix)",
                                             "Free Rotate(2.500\u00B0)"})
            .writefile(recipes[3]);
    }
};

const Sources& sources() {
    static const Sources s;
    return s;
}

// One run of the processor over `files`; the errors' count.
int runBatch(const QStringList& files, const QString& recipe, const _config_params& save, int inFlight) {
    QTemporaryDir out;
    const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
    processor->setMaxFilesInFlight(inFlight);
    _progress_reporter* const reporter = _progress_reporter::get();
    reporter->reset();
    reporter->set_task_count(int(files.size()) * 16);
    QList<_batch_processor::errorBatchProcessor> errors;
    processor->processBatch(files, recipe, out.path(), false, save, errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s: %s\n", qPrintable(e.file), qPrintable(e.message));
    return int(errors.size());
}

// The peak of the resident sets of this process and its child processes
// together (the camera raw decoder beside the editor), sampled every
// millisecond while it lives: this process's resident set with each child's
// own peak so far (which a child's short peak between two samples does not
// escape).
class treePeak {
public:
    treePeak() : m_sampler([this] { sample(); }) {}
    ~treePeak() {
        m_stop = true;
        m_sampler.join();
    }
    double MiB() const { return double(m_peak.load()) / double(1 << 20); }
    // The largest peak of one child process.
    double childMiB() const { return double(m_child.load()) / double(1 << 20); }

private:
    // A figure of /proc/<pid>/status in bytes ("VmRSS", "VmHWM"); 0 when
    // the process has gone.
    static long long statusBytes(const std::string& pid, const char* key) {
        std::ifstream status("/proc/" + pid + "/status");
        const std::string prefix = std::string(key) + ":";
        for (std::string line; std::getline(status, line);)
            if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size())) * 1024;
        return 0;
    }
    void sample() {
        while (!m_stop) {
            long long bytes = statusBytes("self", "VmRSS");
            for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
                std::ifstream children(task.path() / "children");
                for (std::string child; children >> child;) {
                    const long long peak = statusBytes(child, "VmHWM");
                    m_child = std::max(m_child.load(), peak);
                    bytes += peak;
                }
            }
            m_peak = std::max(m_peak.load(), bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_peak{0};
    std::atomic<long long> m_child{0};
    std::thread m_sampler;
};

void PerPixel(benchmark::State& state) {
    const Sources& s = sources();
    const int recipe = int(state.range(0)), source = int(state.range(1)), result = int(state.range(2));
    const _config_params save = resultParams(result);
    // Once before, so that what the process makes once (tables, pools) is
    // not counted as the image's.
    runBatch({s.photo[source]}, s.recipes[recipe], save, 1);
    const double pixels = double(kWidth) * kHeight;
    double own = 0, together = 0, decoder = 0;
    for (auto _ : state) {
        give_back_freed_memory();
        const double before = vov_bench::rss_MiB();
        vov_bench::reset_peak_rss();
        {
            const treePeak tree;
            if (runBatch({s.photo[source]}, s.recipes[recipe], save, 1) != 0) state.SkipWithError("the image failed");
            together = (tree.MiB() - before) * double(1 << 20) / pixels;
            decoder = tree.childMiB() * double(1 << 20) / pixels;
        }
        own = (vov_bench::peak_rss_MiB() - before) * double(1 << 20) / pixels;
    }
    state.counters["bytes_per_pixel"] = own;
    // The decoder's process adds to the editor's own peak what the two took
    // together beyond it.
    if (source == 2) {
        state.counters["decoder_adds_per_pixel"] = std::max(together - own, 0.0);
        state.counters["decoder_per_pixel"] = decoder;
    }
    state.SetLabel(std::string(kRecipeNames[recipe]) + ", " + kSourceNames[source] + " to " + kResultNames[result]);
}

// The recipes from JPEG to JPEG; the heaviest recipes from and to the
// other formats; a camera raw file as a photographer's quick batch has it.
BENCHMARK(PerPixel)
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({2, 0, 0})
    ->Args({3, 0, 0})
    ->Args({2, 1, 1})
    ->Args({3, 1, 1})
    ->Args({0, 2, 0})
    ->Args({2, 2, 2})
    ->Args({3, 2, 2})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

QStringList ordered(int order) {
    const Sources& s = sources();
    if (order == 0) return s.smalls + s.larges;
    if (order == 1) return s.larges + s.smalls;
    QStringList files;
    for (int i = 0; i < kSmallFiles; ++i) {
        files << s.smalls[i];
        if (i < kLargeFiles) files << s.larges[i];
    }
    return files;
}

void Mixed(benchmark::State& state) {
    const Sources& s = sources();
    const int order = int(state.range(0)), inFlight = int(state.range(1));
    const QStringList files = ordered(order);
    runBatch({s.smalls.front()}, s.recipes[0], resultParams(0), 1);
    double peak = 0, held = 0;
    for (auto _ : state) {
        give_back_freed_memory();
        const double before = vov_bench::rss_MiB();
        vov_bench::reset_peak_rss();
        if (runBatch(files, s.recipes[0], resultParams(0), inFlight) != 0) state.SkipWithError("an image failed");
        peak = vov_bench::peak_rss_MiB() - before;
        state.PauseTiming();
        give_back_freed_memory();
        held = vov_bench::rss_MiB() - before;
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
    state.counters["held_after_MiB"] = held;
    state.SetLabel(std::string(kOrderNames[order]) + (inFlight == 1 ? ", one after another" : ", side by side"));
}

BENCHMARK(Mixed)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

class Reporter : public vov_bench::CounterReporter {
public:
    Reporter() : CounterReporter("peak_MiB") {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("pool threads %d, memory budget %lld MiB; figures in use: %lld bytes per pixel, %lld per pixel "
                    "of a camera raw sensor\n",
                    _batch_parallelism::poolThreads(),
                    static_cast<long long>(_batch_parallelism::memoryBudget() >> 20),
                    static_cast<long long>(_batch_parallelism::kBytesPerPixel),
                    static_cast<long long>(_batch_parallelism::kDecoderBytesPerPixel));
        for (int order = 0; order < 3; ++order) {
            const double* one = value("Mixed/" + std::to_string(order) + "/1/iterations:1/real_time");
            const double* side = value("Mixed/" + std::to_string(order) + "/0/iterations:1/real_time");
            if (!one || !side || *one <= 0) continue;
            std::printf("%s: peak side by side %.0f MiB, one after another %.0f MiB: %.2fx\n", kOrderNames[order],
                        *side, *one, *side / *one);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Reporter reporter;
    return vov_bench::run_with_report(argc, argv, reporter);
}
