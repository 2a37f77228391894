/*
 * Gathers the routes, other than the Open dialog, by which a file becomes the window's document,
 * and reaches the window only through the windowSide callbacks. Paths are checked with the
 * facade's file-type test, and raw files get a white-balance choice first. Drops are stored and
 * handled from a timer after the drop event returns. Several files go to the merge dialog through
 * _main_window_prompts. load only reads the file; replacing the old document is left to the
 * caller.
 */
#include "ui/window/document_opening.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>

#include "core/facade/doraravovoz.h"
#include "core/merge/start_arguments.h"
#include "core/files/supported_file_formats.h"
#include "task/image_loader_task.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_prompts.h"
#include "ui/files/wb_type_chooser_seam.h"

using vov::ui::common_types::e_wb_type;

namespace {

bool opensType(const QString& path) { return _doraravovoz::instance()->check_file_type(path); }

}  // namespace

documentOpening::documentOpening(QWidget& window, windowSide side) : m_window(window), m_side(std::move(side)) {
    QObject::connect(&m_drop_timer, &QTimer::timeout, &m_drop_timer, [this] { dropTimedOut(); });
}

bool documentOpening::load(const QString& path, e_wb_type wb, _historic_image*& state) {
    if (path.isEmpty()) return false;
    if (!QFileInfo::exists(path)) {
        _main_window_prompts::current().tell(&m_window, QMessageBox::Warning, MainWindow::tr("Warning"),
                                             MainWindow::tr("File does not exist") + ": \"" + path + "\"");
        return false;
    }
    // The existence check comes before the close question, so a missing file never asks about the
    // current document.
    if (!m_side.mayCloseDocument()) return false;
    _image_loader_task loader(path);
    loader.setWBType(wb);
    // The failure line built from the path heads any error the runner reports.
    if (!m_side.run(&loader, MainWindow::tr("Loading image"), openFailure(path))) return false;
    state = loader.get_image();
    return state != nullptr;
}

QString documentOpening::openFailure(const QString& path) {
    return MainWindow::tr("Can't open the file \"%1\":").arg(QDir::toNativeSeparators(path));
}

void documentOpening::openWithWBOptions(const QString& path) {
    _supported_file_formats formats(FA_OPEN, FT_NONE);
    // A file that is not raw opens with wb at its initial value; for a raw file, a cancelled
    // chooser opens nothing.
    int wb = 0;
    if (formats.get_type(QFileInfo(path).suffix()) == FT_RAW &&
        !_wb_type_chooser_seam::current().choose(path, wb))
        return;
    m_side.open(path, e_wb_type(wb));
}

void documentOpening::dragEnter(QDragEnterEvent& event) {
    const QList<QUrl> urls = event.mimeData()->urls();
    // Only the first URL is checked, so a drag whose first file is unsupported is refused even if
    // later ones would open.
    if (!urls.isEmpty() && opensType(urls.first().toLocalFile())) event.acceptProposedAction();
}

void documentOpening::dropEvent(QDropEvent& event) {
    m_dropped = event.mimeData()->urls();
    // Each new drop replaces the stored list and restarts the timer, so of drops within 100 ms
    // only the last is handled.
    m_drop_timer.start(100);
    event.acceptProposedAction();
}

void documentOpening::dropTimedOut() {
    // The timer is stopped before handling, so each drop is processed once.
    if (m_dropped.isEmpty()) return;
    m_drop_timer.stop();
    drop(m_dropped);
}

void documentOpening::drop(const QList<QUrl>& urls) {
    if (urls.size() == 1) {
        const QUrl& url = urls.first();
        const QString path = url.toLocalFile();
        // A single URL must be local (relative or file scheme) and of a type that opens; any other
        // single URL is ignored without a message.
        if ((url.isRelative() || url.scheme() == "file") && opensType(path)) openWithWBOptions(path);
        return;
    }
    if (urls.isEmpty()) return;
    QStringList sources;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (opensType(path)) sources << path;
    }
    if (sources.isEmpty()) {
        m_side.tell(QMessageBox::Critical, MainWindow::tr("Error"), "Unsupported file types");
        return;
    }
    merge(sources, QStringList());
}

bool documentOpening::merge(const QStringList& sources, const QStringList& switches) {
    if (!m_side.mayCloseDocument()) return false;
    _main_window_prompts::current().merge(&m_window, sources, switches);
    return true;
}

bool documentOpening::start(const QStringList& args, int first) {
    // Example: args {program, photo.raw} with first 1 has size 2, which equals first + 1, so that
    // one file opens with the default white balance.
    if (args.size() == first + 1) {
        m_side.open(args[first], vov::ui::common_types::WB_DEFAULT);
        return true;
    }
    if (args.size() < first + 1) return false;
    const auto sorted = _start_arguments::classify(args, first, opensType);
    // Arguments that yield no source files still return true, so no welcome dialog follows them.
    return sorted.sources.isEmpty() || merge(sorted.sources, sorted.switches);
}

void documentOpening::welcome() {
    QSettings settings;
    // The key is written on the first run so the option exists in the settings from then on.
    if (!settings.contains("Settings/showStartUpDialog")) settings.setValue("Settings/showStartUpDialog", true);
    if (settings.value("Settings/showStartUpDialog", true).toBool()) _main_window_prompts::current().welcome(&m_window);
}
