// A batch merge of scenes of three bracketed 6-megapixel JPEG frames (x1, x4,
// x16) into OpenEXR files, the way the Merge to HDR dialog's batch tab runs
// it (the batch-merge task over the scenes, on all threads), from the files
// on disk to the files written. Peer: OpenCV's MergeDebevec with its linear
// response over the same frames, read with imread and written with imwrite
// as OpenEXR, scene by scene, in this program. The argument is the number of
// scenes (1 or 6); each run reports the peak resident set of the process
// while it ran (peak_MiB, the frames' files not included), which must not
// grow with the number of scenes (one scene's frames at a time), and the
// report ends with the ratio of the 6-scene wall times.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/photo.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/facade/doraravovoz.h"
#include "core/merge/merge_hdr_operation.h"
#include "process_memory.h"
#include "ratio_reporter.h"
#include "task/batch_merge_task.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr int kMaxScenes = 6;
constexpr float kGains[3] = {1.f, 4.f, 16.f};

// Six scenes of three frames, written once: a radiance ramp over 10 stops
// across the width, textured and tinted per scene.
struct Frames {
    QTemporaryDir dir;
    std::vector<std::vector<QString>> scenes;

    Frames() {
        for (int s = 0; s < kMaxScenes; ++s) {
            std::vector<QString> frames;
            for (int f = 0; f < 3; ++f) {
                QImage image(kWidth, kHeight, QImage::Format_RGB888);
                for (int y = 0; y < kHeight; ++y) {
                    uchar* row = image.scanLine(y);
                    for (int x = 0; x < kWidth; ++x) {
                        const float base = std::exp2(10.f * x / kWidth - 10.f) * (1.f + 0.2f * std::sin(0.01f * y));
                        const float tint[3] = {1.f, 0.8f + 0.03f * s, 0.6f};
                        for (int c = 0; c < 3; ++c)
                            row[3 * x + c] = uchar(std::lround(std::min(1.f, base * tint[c] * kGains[f]) * 255.f));
                    }
                }
                const QString path = dir.filePath(QString("IMG_%1%2.jpg").arg(s).arg(f, 3, 10, QChar('0')));
                image.save(path, "JPEG", 92);
                frames.push_back(path);
            }
            scenes.push_back(frames);
        }
    }
};

const Frames& frames() {
    static const Frames f;
    return f;
}

void Ours_BatchMergeToExr(benchmark::State& state) {
    const int scenes = int(state.range(0));
    const Frames& f = frames();
    _doraravovoz::instance();
    QTemporaryDir out;
    mergeHDROperation op;
    op.m_batch = true;
    op.m_output_folder = out.path();
    op.m_save_configuration.set_string("format", L"exr");
    op.m_save_configuration.set_string("exr.compression", L"zip");
    for (int s = 0; s < scenes; ++s) {
        QList<QFileInfo> group;
        for (const QString& path : f.scenes[s]) group.append(QFileInfo(path));
        op.m_groups.append(group);
        op.m_output_names.append(QString("scene%1").arg(s));
    }
    op._convert_params();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& name : QDir(out.path()).entryList(QDir::Files)) QFile::remove(out.filePath(name));
        vov_bench::reset_peak_rss();
        state.ResumeTiming();
        batchMergeTask task;
        task.setParams(op);
        task.run();
        if (!task.getErrors().isEmpty()) state.SkipWithError(task.getErrors()[0].message.toStdString().c_str());
        peak = std::max(peak, vov_bench::peak_rss_MiB());
    }
    state.counters["peak_MiB"] = peak;
    state.SetItemsProcessed(state.iterations() * std::int64_t(scenes) * 3 * kWidth * kHeight);
}

void OpenCV_MergeDebevecToExr(benchmark::State& state) {
    const int scenes = int(state.range(0));
    const Frames& f = frames();
    QTemporaryDir out;
    const std::vector<float> times(std::begin(kGains), std::end(kGains));
    const cv::Ptr<cv::MergeDebevec> merge = cv::createMergeDebevec();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vov_bench::reset_peak_rss();
        state.ResumeTiming();
        for (int s = 0; s < scenes; ++s) {
            std::vector<cv::Mat> mats;
            for (const QString& path : f.scenes[s]) mats.push_back(cv::imread(path.toStdString(), cv::IMREAD_COLOR));
            cv::Mat result;
            merge->process(mats, result, times);  // empty response: linear
            if (!cv::imwrite(out.filePath(QString("scene%1.exr").arg(s)).toStdString(), result))
                state.SkipWithError("OpenCV wrote no OpenEXR file");
        }
        peak = std::max(peak, vov_bench::peak_rss_MiB());
    }
    state.counters["peak_MiB"] = peak;
    state.SetItemsProcessed(state.iterations() * std::int64_t(scenes) * 3 * kWidth * kHeight);
}

BENCHMARK(Ours_BatchMergeToExr)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(OpenCV_MergeDebevecToExr)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The usual table, then the 6-scene times side by side.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ours = m_seconds.find("Ours_BatchMergeToExr/6/iterations:2/real_time");
        const auto theirs = m_seconds.find("OpenCV_MergeDebevecToExr/6/iterations:2/real_time");
        if (ours != m_seconds.end() && theirs != m_seconds.end() && ours->second > 0)
            std::printf("6 scenes: ours %.2f s, OpenCV %.2f s, OpenCV's time / ours = %.2fx\n", ours->second,
                        theirs->second, theirs->second / ours->second);
    }

private:
    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("OPENCV_IO_ENABLE_OPENEXR", "1", 0);  // OpenCV writes OpenEXR only when asked to
    QCoreApplication app(argc, argv);
    Reporter reporter;
    return vov_bench::run_with_report(argc, argv, reporter);
}
