#include "core/batch/batch_processor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/batch/batch_file_progress.h"
#include "core/batch/batch_output_writer.h"
#include "core/batch/batch_parallelism.h"
#include "core/batch/batch_stop.h"
#include "core/facade/doraravovoz.h"
#include "core/facade/progress_reporter.h"
#include "core/facade/worker_stack.h"
#include "core/files/output_folder.h"
#include "core/files/supported_file_formats.h"
#include "core/recipes/recipe_operation.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/write_failure.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::configuration::_config_params;

QString tr(const char* text) { return QCoreApplication::translate("_batch_processor", text); }

// The files' own paths, symbolic links resolved; a missing file has none.
QSet<QString> canonicalPaths(const QStringList& files) {
    QSet<QString> paths;
    for (const QString& file : files) {
        const QString path = QFileInfo(file).canonicalFilePath();
        if (!path.isEmpty()) paths.insert(path);
    }
    return paths;
}

// How one file's processing ended on its worker.
struct fileEnd {
    enum kind { written, failed, cancelled };
    kind what = cancelled;
    QString message;
    // The errno of a write the system refused, else 0.
    int systemError = 0;
    // The failure came from the save.
    bool inSave = false;
};

// Loads `source`, applies the recipe fitted to its size and saves the
// result as `output` says; `loaded` learns the image's pixels as soon as
// it is read, `saving` is set when the save begins.
void processFile(const QString& source, const QString& recipePath, const _config_params& output,
                 _batch_file_progress& progress, const std::function<void(qint64)>& loaded, bool& saving) {
    _config_params input;
    input.set_string("file", source.toStdWString());
    const vov::cmss::_cmss cms(true);
    _doraravovoz* const lib = _doraravovoz::instance();
    progress.beginShare(0);
    const std::unique_ptr<vov::image::_internal_image> image(lib->getInputDriver()->create_image(progress, cms, input));
    loaded(qint64(image->get_width()) * image->get_height());

    recipeOperation recipe;
    recipe.setParams(nullptr, image->get_width(), image->get_height(), recipePath);
    const QList<_operation_lib> steps = recipe.get_operations().get_operation_list();
    progress.setShares(int(steps.size()) + 2);
    const auto* driver = lib->getTransformDriver();
    int share = 1;
    for (const _operation_lib& step : steps) {
        progress.beginShare(share++);
        driver->run(step.get_name_driver(), *image, step.get_parameters(), progress);
    }

    progress.beginShare(share);
    saving = true;
    _batch_output_writer::current().save(cms, *image, output, progress);
}

// Runs processFile and tells how it ended; never throws.
fileEnd runFile(const QString& source, const QString& recipePath, const _config_params& output,
                _batch_file_progress& progress, const std::function<void(qint64)>& loaded) {
    fileEnd end;
    bool saving = false;
    try {
        processFile(source, recipePath, output, progress, loaded, saving);
        end.what = fileEnd::written;
    } catch (const vov::_brxerror_cancelled&) {
        end.what = fileEnd::cancelled;
    } catch (const vov::io::_write_failure& e) {
        end.what = fileEnd::failed;
        end.message = QString::fromUtf8(e.what());
        end.systemError = e.system_error();
    } catch (const std::exception& e) {
        end.what = fileEnd::failed;
        end.message = QString::fromUtf8(e.what());
    } catch (...) {
        // Nothing may leave a worker thread; the file's record says it failed.
        end.what = fileEnd::failed;
        end.message = tr("Unknown error");
    }
    end.inSave = saving && end.what == fileEnd::failed;
    progress.finish();
    return end;
}

// The output name autonumering gives, decided with what may not be known
// yet: `taken(path)` answers whether the name is one the batch must not
// write over (one of its own files, or with `autoNumber` any existing one),
// `exists(path)` whether a file has the name; either may answer nothing
// while a file in flight may still take that name, and then so does this.
std::optional<QString> decideName(const QString& source, const QString& ext, const QDir& folder,
                                  const std::function<std::optional<bool>(const QString&)>& taken,
                                  const std::function<std::optional<bool>(const QString&)>& exists) {
    const QString base = QFileInfo(source).baseName();
    QString path = folder.absoluteFilePath(QString("%1.%2").arg(base, ext));
    const std::optional<bool> plainTaken = taken(path);
    if (!plainTaken) return std::nullopt;
    if (!*plainTaken) return path;
    // Once numbered, an existing name is never replaced.
    for (qint64 n = 0;; ++n) {
        path = folder.absoluteFilePath(QString("%1 - %2.%3").arg(base, QString::number(n), ext));
        const std::optional<bool> there = exists(path);
        if (!there) return std::nullopt;
        if (!*there) return path;
    }
}

QString extensionOf(const QString& format) {
    _doraravovoz::instance();  // registers the drivers that the format table lists
    return _supported_file_formats(FA_SAVE, FT_NONE).get_ext(format);
}

// One call of processBatch: the files handed out to workers in source
// order, their ends gathered, the records kept per file.
class fileRun {
public:
    fileRun(const QStringList& files, const QString& recipePath, const QString& outputFolder, bool autoNumber,
            const _config_params& save, int maxInFlight, QSet<QString>& written, int& writtenCount)
        : m_files(files),
          m_recipePath(recipePath),
          m_outputFolder(outputFolder),
          m_folder(outputFolder),
          m_autoNumber(autoNumber),
          m_save(save),
          m_maxInFlight(maxInFlight),
          m_threads(_batch_parallelism::poolThreads()),
          m_budget(_batch_parallelism::memoryBudget()),
          m_inputs(canonicalPaths(files)),
          m_written(written),
          m_writtenCount(writtenCount),
          m_records(files.size()),
          m_done(files.size(), false) {}

    ~fileRun() {
        // Only after an error of the run itself are workers still running:
        // they end at their next report.
        m_stopAt.store(-1);
        while (!m_inFlight.empty()) gatherEnded(true);
    }

    // Runs every file; true when at least one was begun.
    bool run() {
        _progress_reporter* const reporter = _progress_reporter::get();
        while (true) {
            gatherEnded(false);
            const bool going = !reporter->is_aborted() && !stopped();
            const bool retry = going && !m_retries.empty();
            const bool more = going && (retry || m_next < m_files.size());
            if (!more && m_inFlight.empty()) break;
            if (retry) {
                // Alone, once the files in flight have ended.
                if (m_inFlight.empty()) {
                    std::unique_ptr<inFlight> file = std::move(m_retries.front());
                    m_retries.pop_front();
                    retryAlone(std::move(file));
                    continue;
                }
            } else if (more && int(m_inFlight.size()) < limit()) {
                if (begin(m_next)) continue;
                if (m_inFlight.empty()) continue;  // a record, or the run stopped
            }
            gatherEnded(true);
        }
        // Cancelled before they were tried again: they failed all the same.
        for (const auto& file : m_retries) m_records[file->index] = file->end.message;
        return m_begun;
    }

    // Appends the records in source order.
    void appendRecords(QList<_batch_processor::errorBatchProcessor>& errors) const {
        const int stop = m_stopAt.load();
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            if (stop != INT_MAX && i == stop)
                errors.append({m_files[i], m_stopReason});
            else if (stop != INT_MAX && i > stop && !m_done[i])
                errors.append({m_files[i], batchNotProcessed()});
            else if (m_records[i])
                errors.append({m_files[i], *m_records[i]});
        }
    }

    bool stopped() const { return m_stopAt.load() != INT_MAX; }

private:
    // A file handed to a worker: where it goes, and how it ended.
    struct inFlight {
        int index = 0;
        QString target;
        _config_params output;
        std::unique_ptr<_batch_file_progress> progress;
        // Another file was in flight at some time while this one was.
        bool overlapped = false;
        std::unique_ptr<QThread> thread;
        fileEnd end;
    };

    int limit() const {
        if (m_alone) return 1;
        if (m_maxInFlight > 0) return m_maxInFlight;
        std::lock_guard<std::mutex> hold(m_mutex);
        return _batch_parallelism::filesInFlight(m_largestPixels, m_threads, m_budget);
    }

    // Stops the run at file `index` for `reason`; the earliest stop counts.
    void stopAt(int index, const QString& reason) {
        if (index >= m_stopAt.load()) return;
        m_stopAt.store(index);
        m_stopReason = reason;
    }

    // Checks the folder, names file `index` and hands it to a worker. True
    // when it was handed out or given its record (the next file is then
    // due); false when it must wait for a file in flight, or the run
    // stopped.
    bool begin(qsizetype index) {
        const QString& source = m_files[index];
        // Asked before each file: the folder may go while the batch runs,
        // and it is never made again here.
        if (!QFileInfo(m_outputFolder).isDir()) {
            stopAt(int(index), batchFolderGone(m_outputFolder));
            return false;
        }
        int refusal = 0;
        const QString folderProblem = outputFolderWriteProblem(m_outputFolder, &refusal);
        if (!folderProblem.isEmpty()) {
            // A drive that went read-only, or is full, stops the run; a
            // folder that refuses this user is said for each file.
            const QString reason = batchStopReason(refusal, folderProblem);
            if (!reason.isEmpty()) {
                stopAt(int(index), reason);
                return false;
            }
            m_records[index] = folderProblem;
            ++m_next;
            return true;
        }

        _config_params output = m_save;
        QString target;
        try {
            if (!m_ext) m_ext = extensionOf(QString::fromStdWString(m_save.get_string("format")));
            const std::optional<QString> name = decideName(
                source, *m_ext, m_folder, [this](const QString& path) { return taken(path); },
                [this](const QString& path) { return exists(path); });
            if (!name) return false;
            target = *name;
            output.set_string("file", target.toStdWString());
        } catch (const vov::_brxerror& e) {
            // This file cannot be named (no format); the next one may be.
            m_records[index] = QString::fromUtf8(e.what());
            ++m_next;
            return true;
        }

        auto file = std::make_unique<inFlight>();
        file->index = int(index);
        file->target = target;
        file->output = output;
        const int at = file->index;
        file->progress = std::make_unique<_batch_file_progress>(
            *_progress_reporter::get(), [this, at] { return at > m_stopAt.load(std::memory_order_relaxed); });
        launch(std::move(file));
        ++m_next;
        return true;
    }

    // Hands a file refused for want of space beside others to a worker
    // again, alone, with the name it had.
    void retryAlone(std::unique_ptr<inFlight> file) {
        if (!QFileInfo(m_outputFolder).isDir()) {
            stopAt(file->index, batchFolderGone(m_outputFolder));
            return;
        }
        file->end = fileEnd();
        file->overlapped = false;
        launch(std::move(file));
    }

    void launch(std::unique_ptr<inFlight> file) {
        m_begun = true;
        file->overlapped = !m_inFlight.empty();
        for (auto& [index, other] : m_inFlight) other->overlapped = true;
        inFlight* const running = file.get();
        const QString source = m_files[file->index];
        file->thread.reset(QThread::create([this, running, source] {
            running->end = runFile(source, m_recipePath, running->output, *running->progress, [this](qint64 pixels) {
                const std::lock_guard<std::mutex> hold(m_mutex);
                m_largestPixels = std::max(m_largestPixels, pixels);
                m_changed.notify_all();
            });
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_ended.push_back(running->index);
            m_changed.notify_all();
        }));
        file->thread->setStackSize(kWorkerStackSize);
        const int index = file->index;
        m_inFlight.emplace(index, std::move(file));
        m_inFlight.at(index)->thread->start();
    }

    // Takes the ends of the files whose workers have finished; with `wait`
    // waits until something has changed first (a file ended, or one in
    // flight told its size).
    void gatherEnded(bool wait) {
        std::deque<int> ended;
        {
            std::unique_lock<std::mutex> hold(m_mutex);
            if (wait && m_ended.empty() && !m_inFlight.empty()) {
                const qint64 pixels = m_largestPixels;
                m_changed.wait(hold, [&] { return !m_ended.empty() || m_largestPixels != pixels; });
            }
            ended.swap(m_ended);
        }
        for (const int index : ended) finish(index);
    }

    void finish(int index) {
        const auto found = m_inFlight.find(index);
        if (found == m_inFlight.end()) return;
        std::unique_ptr<inFlight> file = std::move(found->second);
        m_inFlight.erase(found);
        file->thread->wait();
        const fileEnd& end = file->end;
        switch (end.what) {
        case fileEnd::written: {
            m_done[index] = true;
            ++m_writtenCount;
            // A file the driver did not leave at the target has no path.
            const QString written = QFileInfo(file->target).canonicalFilePath();
            if (!written.isEmpty()) m_written.insert(written);
            break;
        }
        case fileEnd::failed: {
            const QString reason = batchStopReason(end.systemError, end.message);
            if (batchOutOfSpace(end.systemError) && file->overlapped) {
                // The files beside it held space of their own: it is tried
                // again alone, and from now on one file at a time, as the
                // drive is close to full. Refused alone, it stops the run.
                m_alone = true;
                const auto later = std::find_if(m_retries.begin(), m_retries.end(),
                                                [index](const auto& r) { return r->index > index; });
                m_retries.insert(later, std::move(file));
            } else if (!reason.isEmpty())
                stopAt(index, reason);
            else if (end.inSave && !QFileInfo(m_outputFolder).isDir())
                stopAt(index, batchFolderGone(m_outputFolder));
            else
                m_records[index] = end.message;
            break;
        }
        case fileEnd::cancelled:
            // The user stopped the batch, or the run stopped before this
            // file: no record of its own.
            break;
        }
    }

    // Whether a file of the run may not be written over at `path`; nothing
    // while a file in flight may take that name.
    std::optional<bool> taken(const QString& path) const {
        if (inFlightAt(path)) return std::nullopt;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (m_inputs.contains(canonical) || m_written.contains(canonical)) return true;
        return m_autoNumber && QFileInfo::exists(path);
    }

    std::optional<bool> exists(const QString& path) const {
        if (inFlightAt(path)) return std::nullopt;
        return QFileInfo::exists(path);
    }

    // Whether a file in flight writes to `path`, with case ignored: a drive
    // that ignores case takes both names for one file.
    bool inFlightAt(const QString& path) const {
        for (const auto& [index, file] : m_inFlight)
            if (file->target.compare(path, Qt::CaseInsensitive) == 0) return true;
        return false;
    }

    const QStringList& m_files;
    const QString& m_recipePath;
    const QString m_outputFolder;
    const QDir m_folder;
    const bool m_autoNumber;
    const _config_params& m_save;
    const int m_maxInFlight;
    const int m_threads;
    const qint64 m_budget;
    const QSet<QString> m_inputs;
    QSet<QString>& m_written;
    int& m_writtenCount;

    std::optional<QString> m_ext;
    std::vector<std::optional<QString>> m_records;
    // Per file: written.
    std::vector<bool> m_done;
    qsizetype m_next = 0;
    bool m_begun = false;
    std::map<int, std::unique_ptr<inFlight>> m_inFlight;
    // Files refused for want of space while others were in flight, in
    // source order, to be tried again alone before any further file.
    std::deque<std::unique_ptr<inFlight>> m_retries;
    // One file at a time from now on: the drive is close to full.
    bool m_alone = false;
    // The first file of the stop, INT_MAX while the run goes on; a file in
    // flight after it ends at its next report.
    std::atomic<int> m_stopAt{INT_MAX};
    QString m_stopReason;

    // Guards what the workers tell: the files that ended, the largest image.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<int> m_ended;
    qint64 m_largestPixels = 0;
};

}  // namespace

_batch_processor* _batch_processor::create() { return new _batch_processor(); }

QString _batch_processor::autonumering(const QString& source, const QString& format, const QString& outputFolder,
                                       bool autoNumber, const QStringList& sources) {
    const QSet<QString> inputs = canonicalPaths(sources);
    const auto taken = [&](const QString& path) -> std::optional<bool> {
        return inputs.contains(QFileInfo(path).canonicalFilePath()) || (autoNumber && QFileInfo::exists(path));
    };
    const auto exists = [](const QString& path) -> std::optional<bool> { return QFileInfo::exists(path); };
    return *decideName(source, extensionOf(format), QDir(outputFolder), taken, exists);
}

bool _batch_processor::processBatch(const QStringList& files, const QString& recipePath,
                                    const QString& outputFolder, bool autoNumber, const _config_params& save,
                                    QList<errorBatchProcessor>& errors) {
    if (m_stopped) {
        for (const QString& source : files) errors.append({source, batchNotProcessed()});
        return false;
    }
    _doraravovoz::instance();  // the library, before any worker reaches it
    fileRun run(files, recipePath, outputFolder, autoNumber, save, m_maxInFlight, m_written, m_writtenCount);
    const bool begun = run.run();
    m_stopped = run.stopped();
    run.appendRecords(errors);
    return begun;
}
