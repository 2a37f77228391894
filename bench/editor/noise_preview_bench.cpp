// The Noise Elimination dialog's preview after its 100 x 100 square moved,
// both kinds on, on a 24-megapixel document: from the square's release (its
// operationPreview) to preview status 3 with the square's result shown,
// through the real main window, its host and the operation task. Peer:
// OpenCV's fastNlMeansDenoisingColored on the same 100 x 100 crop of the
// photograph, in this program. Goal: under 100 ms. Runs on Qt's offscreen
// platform; the argument is the pool's threads (0 all).

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/doraravovoz.h"
#include "editor/synthetic_photo.h"
#include "ratio_reporter.h"
#include "thread_limit.h"
#include "ui/application.h"
#include "ui/c_quad.h"
#include "ui/gl_scene.h"
#include "ui/main_window.h"
#include "ui/noise_elimination_dlg.h"
#include "ui/tool_noise.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kSquare = 100;

struct Session {
    Session() {
        const QString path = folder.filePath("photo.jpg");
        vov_bench::write_synthetic_photo(path, kWidth, kHeight);
        window = std::make_unique<MainWindow>();
        window->openImage(path, vov::ui::common_types::WB_DEFAULT);
        for (QAction* action : window->operationActionList())
            if (action->text() == "Noise Elimination") action->trigger();
        dialog = qobject_cast<noiseEliminationDlg*>(window->operationDialog());
        if (!dialog) {
            std::fprintf(stderr, "the Noise Elimination dialog did not open\n");
            std::exit(1);
        }
        dialog->checkBrightnessNoise->setChecked(true);
        dialog->checkColorNoise->setChecked(true);
    }
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    noiseEliminationDlg* dialog = nullptr;
};

Session& session() {
    static Session s;
    return s;
}

void BM_NoiseSquarePreview(benchmark::State& state) {
    const auto pool = vov_bench::thread_limit(state);
    Session& s = session();
    toolNoise* square = s.window->view()->getNoiseTool();
    int step = 0;
    for (auto _ : state) {
        // The square dropped somewhere new each time, so nothing is reused.
        cQuad moved = square->getPreviewArea();
        moved.setX(500 + (step % 2) * 2000);
        moved.setY(500 + (step % 3) * 1000);
        ++step;
        square->setPreviewArea(moved);
        emit square->operationPreview();
        if (s.dialog->getPreviewStatus() != operationBaseDlg::PREVIEW_RESULT) {
            state.SkipWithError("the preview failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSquare) * kSquare);
}
BENCHMARK(BM_NoiseSquarePreview)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCvNlMeansColored(benchmark::State& state) {
    const QImage photo = vov_bench::synthetic_photo(kWidth, kHeight)
                             .copy(500, 500, kSquare, kSquare)
                             .convertToFormat(QImage::Format_RGB888);
    const cv::Mat crop(kSquare, kSquare, CV_8UC3, const_cast<uchar*>(photo.constBits()),
                       std::size_t(photo.bytesPerLine()));
    const int threads = int(state.range(0));
    cv::setNumThreads(threads == 0 ? -1 : threads);
    cv::Mat out;
    for (auto _ : state) {
        cv::fastNlMeansDenoisingColored(crop, out);
        benchmark::DoNotOptimize(out.data);
    }
    cv::setNumThreads(-1);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSquare) * kSquare);
}
BENCHMARK(BM_OpenCvNlMeansColored)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    Application app(argc, argv);
    _doraravovoz::instance();
    vov_bench::RatioReporter reporter({{"BM_NoiseSquarePreview", "BM_OpenCvNlMeansColored"}}, "OpenCV");
    const int status = vov_bench::run_with_ratios(argc, argv, reporter);
    session().window.reset();
    return status;
}
