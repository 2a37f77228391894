// Batch Processing of 120 JPEG photographs of 12 megapixels (4000 x 3000,
// quality 92) with the built-in recipe "Dynamic Range Mapping Fast" into
// JPEG files at the output options' default quality, the way the batch task
// runs one job: the batch processor as it runs (files side by side, as many
// as the pool's threads and memory allow), beside the same processor taking
// one file after another, on the same files in the same program. Each run
// reports files per second, the processor cores it kept busy (CPU time over
// wall time) and the peak resident set of the process while it ran; the
// report ends with the ratio of the two rates and whether both runs wrote
// the same files with the same bytes.
//
// Measure in a Release build on a quiet machine (or restrict it, e.g.
// `taskset -c 0-5`, and say so); the files take about 0.6 GB of the
// temporary folder, the results as much again.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "core/batch/batch_parallelism.h"
#include "core/batch/batch_processor.h"
#include "core/facade/doraravovoz.h"
#include "core/facade/progress_reporter.h"
#include "core/recipes/recipe_folder.h"
#include "core/recipes/recipe_translator.h"
#include "core/recipes/recipe.h"
#include "editor/synthetic_photo.h"
#include "process_memory.h"
#include "ratio_reporter.h"
#include "support/resource_use.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kFiles = 120;

// The 120 sources and the recipe, written once: a photograph-like picture
// (a sky gradient, posts, a fine texture and sensor-like noise) saved as
// JPEG, and copies of it under numbered names.
struct Sources {
    QTemporaryDir dir;
    QStringList files;
    QString recipe;
    int steps = 0;

    Sources() {
        _doraravovoz::instance();
        const QImage photo = vov_bench::textured_photo(kWidth, kHeight);
        const QString first = dir.filePath("photo000.jpg");
        if (!photo.save(first, "JPEG", 92)) std::abort();
        files << first;
        for (int i = 1; i < kFiles; ++i) {
            const QString copy = dir.filePath(QString("photo%1.jpg").arg(i, 3, 10, QChar('0')));
            if (!QFile::copy(first, copy)) std::abort();
            files << copy;
        }
        recipe = dir.filePath(QString::fromLatin1(_recipe_folder::builtIns().front().file));
        _recipe_folder::createDefaultRecipe(recipe);
        steps = int(vov::image::r_translate(vov::image::_recipe::readfile(recipe)).size());
    }
};

const Sources& sources() {
    static const Sources s;
    return s;
}

// The output folders of the last run of each kind, by files in flight (1
// for one after another, 0 for the processor's own choice).
std::map<int, std::unique_ptr<QTemporaryDir>> g_outputs;

// One job of the 120 files; the argument is the most files in flight (0:
// as the batch runs).
void BatchFast120(benchmark::State& state) {
    const Sources& s = sources();
    const int inFlight = int(state.range(0));
    vov::configuration::_config_params save;
    save.set_string("format", L"jpeg");
    save.set_string("jpeg.quality", L"98");
    double cores = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<QTemporaryDir>();
        const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
        processor->setMaxFilesInFlight(inFlight);
        _progress_reporter* const reporter = _progress_reporter::get();
        reporter->reset();
        reporter->set_task_count((s.steps + 2) * kFiles);
        QList<_batch_processor::errorBatchProcessor> errors;
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();

        const auto use =
            vov_test::measure([&] { processor->processBatch(s.files, s.recipe, out->path(), false, save, errors); });

        state.PauseTiming();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cores = use.cpu_seconds / wall;
        peak = vov_bench::peak_rss_MiB();
        if (!errors.isEmpty()) state.SkipWithError(errors[0].message.toStdString().c_str());
        g_outputs[inFlight] = std::move(out);
        state.ResumeTiming();
    }
    state.counters["files_per_s"] = benchmark::Counter(double(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
    state.counters["cores"] = cores;
    state.counters["peak_MiB"] = peak;
}

BENCHMARK(BatchFast120)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The MD5 of every file in the folder, by name.
std::map<QString, QByteArray> digests(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        QCryptographicHash hash(QCryptographicHash::Md5);
        if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
        out[name] = hash.result();
    }
    return out;
}

class Reporter : public vov_bench::CounterReporter {
public:
    Reporter() : CounterReporter("files_per_s") {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        const double* one = value("BatchFast120/1/iterations:1/real_time");
        const double* side = value("BatchFast120/0/iterations:1/real_time");
        std::printf("pool threads %d, memory budget %lld MiB\n", _batch_parallelism::poolThreads(),
                    static_cast<long long>(_batch_parallelism::memoryBudget() >> 20));
        if (one && side && *one > 0)
            std::printf("%d files: side by side %.2f files/s, one after another %.2f files/s: %.2fx\n", kFiles,
                        *side, *one, *side / *one);
        if (g_outputs.count(1) && g_outputs.count(0)) {
            const auto a = digests(g_outputs[1]->path()), b = digests(g_outputs[0]->path());
            std::printf("the same %zu files with the same bytes: %s\n", a.size(),
                        a == b && a.size() == size_t(kFiles) ? "yes" : "NO");
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Reporter reporter;
    const int status = vov_bench::run_with_report(argc, argv, reporter);
    g_outputs.clear();
    return status;
}
