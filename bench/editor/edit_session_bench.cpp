// Edits of a 24-megapixel photograph in the real main window on a GL view,
// made as a user makes them: the Brightness/Contrast dialog opened from its
// action, a brightness typed, OK; timed from OK until the view has drawn
// the document's new state. Ten edits on a newly opened photograph, then
// its memory: the resident set and its peak since the photograph opened,
// both above the window's own before anything opened, beside the bound of
// two internal images plus the display images (the state's display image
// and the view's textures, which Mesa's software renderer keeps in the
// process). Then the resident set before and after the document closes.
//
// Beside them, what the library's pool keeps of freed blocks for reuse.
//
//   BM_OkComputes      OK with no preview: the edit is computed on OK
//   BM_CloseDocument   ten edits, then File > Close
//   BM_OkAfterPreview  OK on a shown preview: the preview is committed
//   BM_UndoRedo        ten edits, then a step back and forward in turn:
//                      the state read back from its swap file and shown
//
// Run it under an X server, with the pool's threads as the argument (0 all):
//   QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench/editor_edit_session_bench
// There is no peer for this: the figures stand alone.

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/facade/doraravovoz.h"
#include "core/document/edited_document.h"
#include "core/document/historic_image.h"
#include "core/document/undo_redo_manager.h"
#include "editor/synthetic_photo.h"
#include "picture_size.h"
#include "process_memory.h"
#include "thread_limit.h"
#include "ui/application/application.h"
#include "ui/operations/tone/brightness_contrast_dlg.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_prompts.h"
#include "vivirovar/utils/autobuf_pool.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kWidth;
constexpr int kEdits = 10;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kInternalBytes = double(kWidth) * kHeight * 3 * sizeof(float);
constexpr double kDisplayBytes = double(kWidth) * kHeight * 4;

// Closing an edited document discards it; a message box ends the program,
// since a user would have seen an error.
struct DiscardingPrompts : _main_window_prompts {
    QMessageBox::StandardButton ask(QWidget*, const QString&, const QString&,
                                    QMessageBox::StandardButtons) const override {
        return QMessageBox::No;
    }
    void tell(QWidget*, QMessageBox::Icon, const QString& title, const QString& text) const override {
        std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
        std::exit(1);
    }
};

struct Session {
    Session() {
        photo = folder.filePath("photo.jpg");
        vov_bench::write_synthetic_photo(photo, kWidth, kHeight);
        _main_window_prompts::install(&prompts);
        window = std::make_unique<MainWindow>();
        window->resize(1600, 1000);
        window->QWidget::show();
        if (!QTest::qWaitForWindowExposed(window.get()) || !window->view()->isValid()) {
            std::fprintf(stderr, "the window has no GL view: run this under an X server\n");
            std::exit(1);
        }
        window->view()->repaint();
        emptyMiB = vov_bench::rss_MiB();
    }
    ~Session() { _main_window_prompts::install(nullptr); }

    void open() {
        window->closeImage();
        window->openImage(photo, vov::ui::common_types::WB_DEFAULT);
        window->view()->repaint();
        if (!window->undoManager()->get_current()) {
            std::fprintf(stderr, "the photograph did not open\n");
            std::exit(1);
        }
    }

    // One edit, brightness `ev` (previewed first when asked); the seconds
    // from OK until the view has drawn the new state, negative when the
    // edit did not become the document's state.
    double edit(double ev, bool preview) {
        for (QAction* each : window->operationActionList())
            if (each->text() == "Brightness/Contrast") each->trigger();
        auto* dialog = qobject_cast<brightnessContrastDlg*>(window->operationDialog());
        if (!dialog) return -1.0;
        dialog->findChild<editValidatorDouble*>("brightnessEdit")->setDouble(ev, true);
        if (preview) dialog->sendOperationPreview(operationBaseDlg::PREVIEW_BUSY);
        auto* ok = dialog->findChild<QPushButton*>("okButton");
        if (!QTest::qWaitFor([ok] { return ok->isEnabled(); }, 5000)) return -1.0;
        if ((dialog->getPreviewStatus() == operationBaseDlg::PREVIEW_RESULT) != preview) return -1.0;
        const _historic_image* before = window->undoManager()->get_current();
        const auto start = std::chrono::steady_clock::now();
        ok->click();
        window->view()->repaint();  // drawn before it returns
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const _historic_image* after = window->undoManager()->get_current();
        if (after == before || window->getCurrentImage() != after || window->operationDialog()) return -1.0;
        return took.count();
    }

    QTemporaryDir folder;
    QString photo;
    DiscardingPrompts prompts;
    std::unique_ptr<MainWindow> window;
    double emptyMiB = 0.0;  // the window without a document
};

Session& session() {
    static Session s;
    return s;
}

// Up and down by half a stop in turn, so that ten edits stay in range.
double brightness(std::int64_t step) { return step % 2 == 0 ? 0.5 : -0.5; }

// Ten timed edits on a newly opened photograph, and the memory they leave.
void runEdits(benchmark::State& state, bool preview) {
    const auto pool = vov_bench::thread_limit(state);
    Session& s = session();
    s.open();
    vov_bench::reset_peak_rss();
    std::int64_t step = 0;
    for (auto _ : state) {
        const double seconds = s.edit(brightness(step++), preview);
        if (seconds < 0) {
            state.SkipWithError("the edit did not reach the view");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["rss_MiB"] = vov_bench::rss_MiB() - s.emptyMiB;
    state.counters["peak_MiB"] = vov_bench::peak_rss_MiB() - s.emptyMiB;
    state.counters["pool_MiB"] = double(vov::utils::_block_pool::instance().kept_bytes()) / kMiB;
    state.counters["bound_MiB"] = (2 * kInternalBytes + 2 * kDisplayBytes) / kMiB;
    state.counters["steps"] = double(s.window->document().stepsBack());
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}

void BM_OkComputes(benchmark::State& state) { runEdits(state, false); }
BENCHMARK(BM_OkComputes)->Arg(0)->Iterations(kEdits)->UseManualTime()->Unit(benchmark::kMillisecond);

// The resident set with ten edits, and after File > Close (timed).
void BM_CloseDocument(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state) {
        state.PauseTiming();
        s.open();
        for (int i = 0; i < kEdits; ++i)
            if (s.edit(brightness(i), false) < 0) {
                state.SkipWithError("an edit did not reach the view");
                return;
            }
        const double open = vov_bench::rss_MiB() - s.emptyMiB;
        state.ResumeTiming();
        s.window->actionClose()->trigger();
        s.window->view()->repaint();
        state.PauseTiming();
        if (s.window->undoManager()->get_current()) {
            state.SkipWithError("the document did not close");
            return;
        }
        state.counters["open_MiB"] = open;
        state.counters["closed_MiB"] = vov_bench::rss_MiB() - s.emptyMiB;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseDocument)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OkAfterPreview(benchmark::State& state) { runEdits(state, true); }
BENCHMARK(BM_OkAfterPreview)->Arg(0)->Iterations(kEdits)->UseManualTime()->Unit(benchmark::kMillisecond);

// A step of the history, timed until the view has drawn the state it makes
// current; back and forward in turn after ten edits.
void BM_UndoRedo(benchmark::State& state) {
    const auto pool = vov_bench::thread_limit(state);
    Session& s = session();
    s.open();
    for (int i = 0; i < kEdits; ++i)
        if (s.edit(brightness(i), false) < 0) {
            state.SkipWithError("an edit did not reach the view");
            return;
        }
    bool back = true;
    for (auto _ : state) {
        const _historic_image* before = s.window->undoManager()->get_current();
        const auto start = std::chrono::steady_clock::now();
        if (back)
            s.window->undo_to_position(1);
        else
            s.window->redo_to_position(1);
        s.window->view()->repaint();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (s.window->undoManager()->get_current() == before) {
            state.SkipWithError("the step did not change the state");
            return;
        }
        state.SetIterationTime(took.count());
        back = !back;
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_UndoRedo)->Arg(0)->Iterations(kEdits)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    Application app(argc, argv);
    _doraravovoz::instance();
    benchmark::Initialize(&argc, argv);
    std::printf("internal image %.0f MiB, display image %.0f MiB; memory above the empty window\n",
                kInternalBytes / kMiB, kDisplayBytes / kMiB);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session().window.reset();
    return 0;
}
