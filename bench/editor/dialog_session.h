#pragma once
// What the editor's dialog benchmarks stand on: the real main window with a
// synthesised photograph open and one operation dialog shown, and a main
// that runs the benchmarks on Qt's offscreen platform with a temporary HOME.
//
//   vov_bench::dialog_session<noiseEliminationDlg>& s = session();   // a static
//   ...
//   int main(int argc, char** argv) {
//       vov_bench::RatioReporter reporter({{"BM_Ours", "BM_Peer"}}, "OpenCV");
//       return vov_bench::run_offscreen(argc, argv, reporter, [] { session().window.reset(); });
//   }

#include <QAction>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/facade/doraravovoz.h"
#include "editor/synthetic_photo.h"
#include "ratio_reporter.h"
#include "ui/application/application.h"
#include "ui/window/main_window.h"

namespace vov_bench {

template <class Dialog>
struct dialog_session {
    // Opens a width x height photograph and the dialog of the operation
    // action named `action`; ends the program when the dialog does not open.
    dialog_session(int width, int height, const QString& action) {
        const QString path = folder.filePath("photo.jpg");
        write_synthetic_photo(path, width, height);
        window = std::make_unique<MainWindow>();
        window->openImage(path, vov::ui::common_types::WB_DEFAULT);
        for (QAction* each : window->operationActionList())
            if (each->text() == action) each->trigger();
        dialog = qobject_cast<Dialog*>(window->operationDialog());
        if (!dialog) {
            std::fprintf(stderr, "the %s dialog did not open\n", action.toUtf8().constData());
            std::exit(1);
        }
    }
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    Dialog* dialog = nullptr;
};

// Runs the benchmarks with their ratios; `close` runs before the
// application ends (the window must go while Qt is still there).
template <class Close>
int run_offscreen(int argc, char** argv, RatioReporter& reporter, Close close) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    Application app(argc, argv);
    _doraravovoz::instance();
    const int status = run_with_ratios(argc, argv, reporter);
    close();
    return status;
}

}  // namespace vov_bench
