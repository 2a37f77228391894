// The white-balance dialogs' own work, on all threads:
//
// - the 801 x 801 gamut picture as the White Balance dialog builds it at
//   construction (the internal chroma/hue disc and its display rendering),
//   and as it renders it again on a pipette click and on a display change
//   (updateImages); goal under 40 ms each. Peer: lcms2's cmsDoTransform of
//   the same 801 x 801 pixels as float Lab to 8-bit sRGB, in this program.
// - the manual white-balance preview of a 1920 x 1200 screen-size raw
//   picture (white balance, highlight blend, conversion, display render),
//   from the dialog's preview request to its status 3 through the real main
//   window and its host; goal under 150 ms. Peer: the same library calls
//   made directly on a worker thread. The dialog and host should add at most
//   5 % (a ratio of at least 0.95 below).
//
// Runs on Qt's offscreen platform with a 1920 x 1200 screen, so that the
// opened 1920 x 1200 DNG is its own screen-size picture.

#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/document/bitmap_image_float_ex.h"
#include "core/document/historic_image.h"
#include "core/document/raw_development.h"
#include "core/document/undo_redo_manager.h"
#include "editor/dialog_session.h"
#include "support/synthetic_dng.h"
#include "thread_limit.h"
#include "ui/operations/white_balance/white_balance_dlg.h"
#include "ui/operations/white_balance/white_balance_manual_dlg.h"
#include "vivirovar/task_controller.h"

namespace {

constexpr int kSide = whiteBalanceGamut::kSize;
constexpr int kRawWidth = 1920;
constexpr int kRawHeight = 1200;

// The real window with the White Balance dialog over a small photograph,
// its Preview box off so that a pipette click computes no preview.
vov_bench::dialog_session<whitebalanceDlg>& wbSession() {
    static vov_bench::dialog_session<whitebalanceDlg> s(640, 480, "White Balance");
    static const bool quiet = [] {
        s.dialog->findChild<QCheckBox*>("previewButton")->setChecked(false);
        return true;
    }();
    (void)quiet;
    return s;
}

// The real window with a 1920 x 1200 DNG opened for a manual white balance,
// its dialog up with a picked white and 1.5 stops of highlight recovery.
struct manualSession {
    manualSession() {
        const QString path = folder.filePath("shot.dng");
        vov_test::_dng_shot shot;
        shot.width = kRawWidth;
        shot.height = kRawHeight;
        shot.exposure = 4.0 / 125;  // clipped highlights to blend
        std::ofstream(path.toStdString(), std::ios::binary) << vov_test::synthetic_dng(shot);
        window = std::make_unique<MainWindow>();
        window->openImage(path, vov::ui::common_types::WB_MANUAL);
        dialog = qobject_cast<whiteBalanceManualDlg*>(window->operationDialog());
        if (!dialog || !dialog->previewPicture() || dialog->previewPicture()->get_width() != kRawWidth) {
            std::fprintf(stderr, "the manual white balance did not open over a %d x %d preview\n", kRawWidth,
                         kRawHeight);
            std::exit(1);
        }
        dialog->clickedPipette(QPoint(kRawWidth / 3, kRawHeight / 2));
    }
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    whiteBalanceManualDlg* dialog = nullptr;
};

manualSession& manual() {
    static manualSession s;
    return s;
}

void BM_GamutPictureConstruction(benchmark::State& state) {
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        whiteBalanceGamut gamut;
        benchmark::DoNotOptimize(gamut.display().rgba());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSide) * kSide);
}
BENCHMARK(BM_GamutPictureConstruction)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a pipette click and a display change redo: the display rendering of
// the disc handed to the view, and the source swatch.
void BM_GamutPictureUpdateImages(benchmark::State& state) {
    const auto pool = vov_bench::thread_limit(state);
    whitebalanceDlg* dlg = wbSession().dialog;
    for (auto _ : state) {
        dlg->updateImages();
        benchmark::DoNotOptimize(dlg->gamut().display().rgba());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSide) * kSide);
}
BENCHMARK(BM_GamutPictureUpdateImages)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GamutPicturePipetteClick(benchmark::State& state) {
    const auto pool = vov_bench::thread_limit(state);
    whitebalanceDlg* dlg = wbSession().dialog;
    for (auto _ : state) {
        dlg->clickedPipette(QPoint(100, 100));
        benchmark::DoNotOptimize(dlg->gamut().display().rgba());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSide) * kSide);
}
BENCHMARK(BM_GamutPicturePipetteClick)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the disc's pixels as float Lab (the same chroma/hue plane,
// L 50) through lcms2 to 8-bit sRGB.
void BM_LcmsLabToSrgb(benchmark::State& state) {
    // lcms2 runs on the calling thread; the argument only pairs the names.
    std::vector<float> lab(std::size_t(kSide) * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float* p = &lab[(std::size_t(y) * kSide + x) * 3];
            p[0] = 50.f;
            p[1] = 100.f * (2.f * x / (kSide - 1) - 1.f);
            p[2] = 100.f * (1.f - 2.f * y / (kSide - 1));
        }
    std::vector<unsigned char> rgb(std::size_t(kSide) * kSide * 4);
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(labProfile, TYPE_Lab_FLT, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    for (auto _ : state) {
        cmsDoTransform(transform, lab.data(), rgb.data(), cmsUInt32Number(kSide) * kSide);
        benchmark::DoNotOptimize(rgb.data());
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(labProfile);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSide) * kSide);
}
BENCHMARK(BM_LcmsLabToSrgb)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManualPreviewRoundTrip(benchmark::State& state) {
    const auto pool = vov_bench::thread_limit(state);
    manualSession& s = manual();
    for (auto _ : state) {
        s.dialog->sendOperationPreview(operationBaseDlg::PREVIEW_BUSY);
        if (s.dialog->getPreviewStatus() != operationBaseDlg::PREVIEW_RESULT ||
            !_historic_image::get_rgb_image(s.window->getCurrentImage())) {
            state.SkipWithError("the preview failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kRawWidth) * kRawHeight);
}
BENCHMARK(BM_ManualPreviewRoundTrip)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManualPreviewDirect(benchmark::State& state) {
    const auto pool = vov_bench::thread_limit(state);
    manualSession& s = manual();
    const _historic_image* source = s.window->undoManager()->get_current();
    const auto* scaled = static_cast<const vov::image::_bitmap_image_common<float>*>(
        source->get_params().get_pointer(_historic_image::k_scaled_key));
    const _operation_ui op = s.dialog->_get_operations();
    const auto params = op.get_operation_list().front().get_parameters();
    const vov::color::_ef white(params.get_float(".srce"), params.get_float(".srcf"));
    const float blend = std::exp2(-params.get_float("highlight_recovery"));
    for (auto _ : state) {
        QEventLoop loop;
        std::thread worker([&] {
            std::unique_ptr<vov::image::_generic_image> copy(_bitmap_image_float_ex::create_copy(*scaled));
            std::unique_ptr<vov::image::_internal_image> internal(
                _raw_development::develop(std::move(copy), white, blend, vov::g_task_controller_dummy));
            std::unique_ptr<_historic_image> made(
                _historic_image::create(std::move(internal), vov::g_task_controller_dummy));
            made->recreate_image_rgb32_from_internal();
            benchmark::DoNotOptimize(made->get_rgb_image());
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kRawWidth) * kRawHeight);
}
BENCHMARK(BM_ManualPreviewDirect)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // One 1920 x 1200 offscreen screen: the desktop the raw picture is fitted to.
    QTemporaryDir config;
    const QString file = config.filePath("screens.json");
    QFile json(file);
    if (!json.open(QIODevice::WriteOnly) ||
        json.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1200,
                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    json.close();
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).toLocal8Bit().constData(), 1);
    vov_bench::RatioReporter reporter({{"BM_GamutPictureConstruction", "BM_LcmsLabToSrgb"},
                                       {"BM_GamutPictureUpdateImages", "BM_LcmsLabToSrgb"},
                                       {"BM_GamutPicturePipetteClick", "BM_LcmsLabToSrgb"},
                                       {"BM_ManualPreviewRoundTrip", "BM_ManualPreviewDirect"}},
                                      "lcms2 / direct library calls");
    return vov_bench::run_offscreen(argc, argv, reporter, [] {
        manual().window.reset();
        wbSession().window.reset();
    });
}
