// REV Arozezor: the editor's program.
//
//   REV Arozezor [image...]                       one image opens, several go to the merge
//   REV Arozezor -preset_merge <presets.xml> [folder]   merges presets, no window; exit 0 or -1
//
// AROZEZOR_SCREENSHOT=<file.png> makes the program save a picture of its
// window once the start-up files are open, then quit (for the tests); the
// error and warning messages of such a run go to standard error instead of
// message boxes, which nobody would be there to close.

#include <cstdio>
#include <exception>
#include <memory>

#include <QEventLoop>
#include <QMessageBox>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>
#include <QTranslator>

#include "core/files/background_file_jobs.h"
#include "core/facade/doraravovoz.h"
#include "core/facade/ipctrace.h"
#include "core/presets/preset_merge.h"
#include "ui/application/application.h"
#include "ui/application/application_identity.h"
#include "ui/application/display_check.h"
#include "ui/application/editor_art.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_prompts.h"
#include "ui/application/translator_path.h"

namespace {

bool asksForPresetMerge(int argc, char** argv) {
    return argc > 2 && qstricmp(argv[1], "-preset_merge") == 0;
}

// The messages of a run that saves a picture of its window: "<title>:
// <text>" on standard error.
class printedMessages : public _main_window_prompts {
public:
    void tell(QWidget*, QMessageBox::Icon, const QString& title, const QString& text) const override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
};

// Saves a picture of the window into the file, then ends the event loop
// with 0, or 1 when the picture could not be written.
void saveScreenshotAndQuit(QWidget* window, const QString& file) {
    // A few turns of the event loop let the view lay out, fit the image and
    // paint before the picture is taken.
    QTimer::singleShot(1500, window, [window, file] {
        const bool saved = window->grab().save(file, "PNG");
        if (!saved) std::fprintf(stderr, "Could not write the screenshot %s\n", qPrintable(file));
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

}  // namespace

int main(int argc, char** argv) {
    setApplicationIdentity();
    IPCTRACE("%s %s %s", qPrintable(QCoreApplication::applicationName()),
             qPrintable(QCoreApplication::applicationVersion()), "Started");

    // The preset merge shows no window, so it needs no display.
    const bool presetMerge = asksForPresetMerge(argc, argv);
    if (presetMerge && missingDisplayMessage().size()) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const QString problem = missingDisplayMessage(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }

    auto app = std::make_unique<Application>(argc, argv);
    try {
        _doraravovoz::instance();
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("The editor could not start: ") + QString::fromUtf8(e.what());
        std::fprintf(stderr, "%s\n", qPrintable(text));
        if (!presetMerge) QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
        return 1;
    }

    auto translator = std::make_unique<QTranslator>();
    if (translator->load(getTranslatorPath(), QString(), QString(), QString()))
        QCoreApplication::installTranslator(translator.get());

    QStringList args = QCoreApplication::arguments();
    auto loop = std::make_unique<QEventLoop>();
    loop->processEvents(QEventLoop::AllEvents);
    args.append(app->popFileNames());

    int exitCode = -1;
    if (isPresetMerge(args)) {
        exitCode = runPresetMerge(args);
    } else {
        initEditorArt();
        auto splashPicture = std::make_unique<QPixmap>(QStringLiteral(":/images/res/splash.png"));
        auto splash = std::make_unique<QSplashScreen>(*splashPicture);
        splash->show();
        QCoreApplication::processEvents();

        auto window = std::make_unique<MainWindow>(nullptr);
        splash->finish(window.get());
        const QString shot = qEnvironmentVariable("AROZEZOR_SCREENSHOT");
        const printedMessages printed;
        if (!shot.isEmpty()) _main_window_prompts::install(&printed);
        if (window->show(args)) {
            QObject::connect(app.get(), &Application::exportFinished, window.get(), &MainWindow::finishExport,
                             Qt::AutoConnection);
            if (!shot.isEmpty()) saveScreenshotAndQuit(window.get(), shot);
            exitCode = QApplication::exec();
        }
        _main_window_prompts::install(nullptr);
        window.reset();
        // The presets saved and the swap files closed behind the window are
        // done while the application and its file system access still stand.
        _background_file_jobs::instance().flush();
        splash.reset();
        splashPicture.reset();
    }

    IPCTRACE("Finished (exit code %d)", exitCode);
    _doraravovoz::release();
    loop.reset();
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    app.reset();
    return exitCode;
}
