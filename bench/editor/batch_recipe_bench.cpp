// A batch of 20 8-bit TIFF files of 6 megapixels through the recipe
// "Resize(50, 50, %)" into 8-bit TIFF files, the way Batch Processing runs it (the
// batch task over one job, on all threads), from the files on disk to the
// files written. Peer: ImageMagick's `mogrify -resize 50%` over fresh copies
// of the same 20 files (its own thread pool), timed from the start of the
// command to its end. Each run reports files per second; ours also reports
// the peak resident set while each file was processed (peak_MiB_file2 and
// peak_MiB_file20), which must stay flat from the second file on (one image
// at a time). The report ends with the ratio of the wall times.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/batch/batch_processor.h"
#include "core/facade/doraravovoz.h"
#include "core/facade/progress_reporter.h"
#include "core/recipes/recipe.h"
#include "process_memory.h"
#include "task/batch_processing_task.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/task_controller.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr int kFiles = 20;

// The 20 sources and the recipe, written once: a brightness ramp with a
// texture and a tint that differ per file.
struct Sources {
    QTemporaryDir dir;
    QStringList files;
    QString recipe;

    Sources() {
        _doraravovoz::instance();
        for (int i = 0; i < kFiles; ++i) {
            vov::image::_internal_image image(new vov::image::_internal_image_meta(kWidth, kHeight, 0.5f));
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const size_t at = size_t(y) * kWidth + x;
                    image.channelb().data()[at] = 0.05f + 0.9f * x / kWidth * (1.f + 0.1f * std::sin(0.02f * y + i));
                    image.channele().data()[at] = 0.02f * std::sin(0.001f * x + i);
                    image.channelf().data()[at] = -0.03f;
                }
            const QString path = dir.filePath(QString("photo%1.tif").arg(i, 2, 10, QChar('0')));
            vov::configuration::_config_params save;
            save.set_string("format", L"tiff");
            save.set_string("tiff.type", L"8bit");
            save.set_string("file", path.toStdWString());
            vov::io::_output_driver().save_image(vov::cmss::_cmss(true), image, save, vov::g_task_controller_dummy);
            files << path;
        }
        recipe = dir.filePath("half.recipe");
        vov::image::_recipe(QVector<QString>{"Resize(50, 50, %)"}).writefile(recipe);
    }
};

const Sources& sources() {
    static const Sources s;
    return s;
}

void Ours_BatchResizeToTiff(benchmark::State& state) {
    const Sources& s = sources();
    QTemporaryDir out;
    vov::configuration::_config_params save;
    save.set_string("format", L"tiff");
    save.set_string("tiff.type", L"8bit");
    _batch_processor::batchItem item;
    item.outputFolder = out.path();
    item.recipePath = s.recipe;
    std::vector<double> peaks(kFiles, 0.0);
    for (auto _ : state) {
        // The whole batch, as the window runs it.
        item.images = s.files;
        batchProcessingTask task;
        task.setParams(save, {item});
        task.run();
        if (task.hasError()) state.SkipWithError(task.getErrors()[0].message.toStdString().c_str());
    }
    state.counters["files_per_s"] = benchmark::Counter(double(state.iterations()) * kFiles, benchmark::Counter::kIsRate);

    // Then file by file, each one's peak resident set (not timed).
    const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
    QList<_batch_processor::errorBatchProcessor> errors;
    for (int i = 0; i < kFiles; ++i) {
        vov_bench::reset_peak_rss();
        _progress_reporter::get()->reset();
        _progress_reporter::get()->set_task_count(3);
        processor->processBatch({s.files[i]}, s.recipe, out.path(), false, save, errors);
        peaks[size_t(i)] = vov_bench::peak_rss_MiB();
    }
    std::printf("peak MiB per file:");
    for (double p : peaks) std::printf(" %.0f", p);
    std::printf("\n");
    state.counters["peak_MiB_file2"] = peaks[1];
    state.counters["peak_MiB_file20"] = peaks[kFiles - 1];
    state.counters["peak_MiB_max_2_20"] = *std::max_element(peaks.begin() + 1, peaks.end());
}

void ImageMagick_MogrifyResize(benchmark::State& state) {
    const Sources& s = sources();
    QTemporaryDir copies;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& file : s.files) {
            const QString copy = copies.filePath(QFileInfo(file).fileName());
            QFile::remove(copy);
            QFile::copy(file, copy);
        }
        const std::string command = "mogrify -resize 50% '" + copies.path().toStdString() + "'/*.tif";
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("mogrify failed");
    }
    state.counters["files_per_s"] = benchmark::Counter(double(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}

BENCHMARK(Ours_BatchResizeToTiff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(ImageMagick_MogrifyResize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ours = m_seconds.find("Ours_BatchResizeToTiff/iterations:2/real_time");
        const auto theirs = m_seconds.find("ImageMagick_MogrifyResize/iterations:2/real_time");
        if (ours != m_seconds.end() && theirs != m_seconds.end() && ours->second > 0)
            std::printf("20 files: ours %.2f s (%.2f files/s), mogrify %.2f s (%.2f files/s), "
                        "mogrify's time / ours = %.2fx\n",
                        ours->second, kFiles / ours->second, theirs->second, kFiles / theirs->second,
                        theirs->second / ours->second);
    }

private:
    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
