// The preview round trip of the Brightness/Contrast dialog on a 24-megapixel
// document (EV +1, contrast 1.2, local contrast 1.5 at 2.5 %): from the
// dialog's sendOperationPreview to preview status 3, the result's display
// image rendered, through the real main window, its host, the operation
// task and the progress dialog's wait. Peer: the same three steps run
// straight through the transform driver on a copy of the state, plus the
// display render, in this program. The dialog and its host should add at
// most 5 % (a ratio of at least 0.95 below), the round trip stay under 1 s.
// Runs on Qt's offscreen platform; the argument is the pool's threads (0
// all).

#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "core/facade/doraravovoz.h"
#include "core/document/historic_image.h"
#include "core/document/undo_redo_manager.h"
#include "editor/dialog_session.h"
#include "picture_size.h"
#include "thread_limit.h"
#include "ui/operations/tone/brightness_contrast_dlg.h"
#include "ui/widgets/edit_validator_double.h"
#include "vivirovar/task_controller.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kWidth;

using Session = vov_bench::dialog_session<brightnessContrastDlg>;

// The session with the measured values in the dialog.
Session& session() {
    static Session s(kWidth, kHeight, "Brightness/Contrast");
    static const bool values = [] {
        const auto field = [&](const char* name) { return s.dialog->findChild<editValidatorDouble*>(name); };
        field("brightnessEdit")->setDouble(1.0, true);
        field("contrastEdit")->setDouble(1.2, true);
        field("localContrastEdit")->setDouble(1.5, true);
        field("radiusEdit")->setDouble(2.5, true);
        return true;
    }();
    (void)values;
    return s;
}

void BM_DialogPreviewRoundTrip(benchmark::State& state) {
    const auto pool = vov_bench::thread_limit(state);
    Session& s = session();
    for (auto _ : state) {
        s.dialog->sendOperationPreview(operationBaseDlg::PREVIEW_BUSY);
        if (s.dialog->getPreviewStatus() != operationBaseDlg::PREVIEW_RESULT ||
            !_historic_image::get_rgb_image(s.window->getCurrentImage())) {
            state.SkipWithError("the preview failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_DialogPreviewRoundTrip)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DriverStepsAndRender(benchmark::State& state) {
    const auto pool = vov_bench::thread_limit(state);
    Session& s = session();
    const _historic_image* source = s.window->undoManager()->get_current();
    const _operation_ui op = s.dialog->_get_operations();
    auto* driver = _doraravovoz::instance()->getTransformDriver();
    for (auto _ : state) {
        // On a worker thread, as the editor computes, while this thread
        // sleeps in its event loop, as the editor's does behind the progress
        // window.
        QEventLoop loop;
        std::thread worker([&] {
            auto copy = std::make_unique<_historic_image>(*source);
            for (const _operation_lib& step : op.get_operation_list())
                driver->run(step.get_name_driver(), *copy->get_internal_image(), step.get_parameters(),
                            vov::g_task_controller_dummy);
            copy->recreate_image_rgb32_from_internal();
            benchmark::DoNotOptimize(copy->get_rgb_image());
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_DriverStepsAndRender)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    vov_bench::RatioReporter reporter({{"BM_DialogPreviewRoundTrip", "BM_DriverStepsAndRender"}}, "transform driver");
    return vov_bench::run_offscreen(argc, argv, reporter, [] { session().window.reset(); });
}
