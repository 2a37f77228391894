// The Noise Elimination dialog's preview after its 100 x 100 square moved,
// both kinds on, on a 24-megapixel document: from the square's release (its
// operationPreview) to preview status 3 with the square's result shown,
// through the real main window, its host and the operation task. Peer:
// OpenCV's fastNlMeansDenoisingColored on the same 100 x 100 crop of the
// photograph, in this program. Goal: under 100 ms. Runs on Qt's offscreen
// platform; the argument is the pool's threads (0 all).


#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>


#include "editor/dialog_session.h"
#include "picture_size.h"
#include "thread_limit.h"
#include "ui/view/c_quad.h"
#include "ui/view/gl_scene.h"
#include "ui/operations/detail/noise_elimination_dlg.h"
#include "ui/view/tools/tool_noise.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kWidth;
constexpr int kSquare = 100;

using Session = vov_bench::dialog_session<noiseEliminationDlg>;

// The session with both kinds of noise on.
Session& session() {
    static Session s(kWidth, kHeight, "Noise Elimination");
    static const bool bothKinds = [] {
        s.dialog->checkBrightnessNoise->setChecked(true);
        s.dialog->checkColorNoise->setChecked(true);
        return true;
    }();
    (void)bothKinds;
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
    vov_bench::RatioReporter reporter({{"BM_NoiseSquarePreview", "BM_OpenCvNlMeansColored"}}, "OpenCV");
    return vov_bench::run_offscreen(argc, argv, reporter, [] { session().window.reset(); });
}
