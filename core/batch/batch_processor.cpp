#include "core/batch/batch_processor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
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
#include "vivirovar/io/Bmp_input.h"
#include "vivirovar/io/Jpeg_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/write_failure.h"
#include "vivirovar/transform/Resize.h"
#include "vivirovar/transform/Rotate.h"
#include "vivirovar/utils/autobuf_pool.h"
#include "vivirovar/utils/charconv.h"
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

// Whether the existing file `path` was found under another spelling of its
// name: its folder holds no entry spelled exactly so, as on a drive that
// ignores case (a camera card's FAT or exFAT).
bool spelledOtherwise(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    QDirIterator entries(info.absolutePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (entries.fileName() == name) return false;
    }
    return true;
}

// Whether `paths` (own paths of existing files) holds the file at `path`
// as its drive compares names: spelled alike, or spelled alike but for
// case in the same folder on a drive that takes the two for one file.
bool holdsOnDrive(const QSet<QString>& paths, const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return false;
    if (paths.contains(canonical)) return true;
    const QString folder = QFileInfo(canonical).path();
    const bool alikeButCase = std::any_of(paths.begin(), paths.end(), [&](const QString& other) {
        return other.compare(canonical, Qt::CaseInsensitive) == 0 && QFileInfo(other).path() == folder;
    });
    return alikeButCase && spelledOtherwise(canonical);
}

// How one attempt at a file ended on its worker.
struct fileEnd {
    enum kind { written, failed, cancelled };
    kind what = cancelled;
    QString message;
    // The errno of a write the system refused, else 0.
    int systemError = 0;
    // The failure came from the save.
    bool inSave = false;
    // The failure was for want of memory.
    bool outOfMemory = false;
    // Written: the whole result, in a temporary file that has no name yet
    // (null for the format "none").
    std::unique_ptr<vov::io::_tmpofile> result;
};

// What processing the opened image with `steps` (fitted to its size) and
// writing it as `format` needs.
_batch_image_need needOf(vov::io::_input_opened& opened, const QList<_operation_lib>& steps,
                         const std::string& format) {
    using vov::transformation::_resize;
    const vov::io::_image_size size = opened.size(), sensor = opened.sensor_size();
    _batch_image_need need;
    need.pixels = qint64(size.width) * size.height;
    need.sensorPixels = qint64(sensor.width) * sensor.height;
    const std::string source = opened.file().name();
    need.deepSource =
        source != vov::io::jpeg_input::JPEG_FORMAT_NAME && source != vov::io::bmp_input::BMP_FORMAT_NAME;
    need.vavResult = format == vov::io::vav_output::VAV_FORMAT_NAME;
    for (const _operation_lib& step : steps) {
        const std::string name = step.get_name_driver();
        if (name == vov::transformation::_rotate_arbitrary::m_name) need.freeRotation = true;
        if (name != _resize::m_name || need.pixels <= 0) continue;
        // A side of 0 or less stays the picture's.
        const _config_params own = step.get_parameters().subparams(_resize::m_name);
        const int w = _resize::m_width.get(own), h = _resize::m_height.get(own);
        const double pixels = double(w > 0 ? w : size.width) * double(h > 0 ? h : size.height);
        need.growth = std::max(need.growth, pixels / double(need.pixels));
    }
    return need;
}

// The recipe's steps fitted to a picture of `width` x `height`.
QList<_operation_lib> fittedSteps(const QString& recipePath, int width, int height) {
    recipeOperation recipe;
    recipe.setParams(nullptr, width, height, recipePath);
    return recipe.get_operations().get_operation_list();
}

// Opens `source`, lets `admit` know what its processing needs (it returns
// once the pixels may be read, or throws), loads it, applies the recipe
// fitted to its size and writes the result as `output` says, without
// naming it; `saving` is set when the writing begins.
std::unique_ptr<vov::io::_tmpofile> processFile(const QString& source, const QString& recipePath,
                                                const _config_params& output, _batch_file_progress& progress,
                                                const std::function<void(qint64)>& admit, bool& saving) {
    _config_params input;
    input.set_string("file", source.toStdWString());
    const vov::cmss::_cmss cms(true);
    _doraravovoz* const lib = _doraravovoz::instance();
    const vov::io::_input_driver* const reader = lib->getInputDriver();
    progress.beginShare(0);
    std::unique_ptr<vov::io::_input_opened> opened = reader->open_image(input);
    // The recipe is fitted to the size the header states: what its steps
    // make of the picture is part of what the image needs.
    const vov::io::_image_size stated = opened->size();
    const bool known = stated.width > 0 && stated.height > 0;
    QList<_operation_lib> steps;
    if (known) steps = fittedSteps(recipePath, stated.width, stated.height);
    admit(_batch_parallelism::bytesPerFile(
        needOf(*opened, steps, vov::utils::_charconv::wcs2utf8(output.get_string("format", L"")))));
    std::unique_ptr<vov::image::_internal_image> image(reader->create_image(progress, cms, *opened));
    opened.reset();
    if (!known || image->get_width() != stated.width || image->get_height() != stated.height)
        steps = fittedSteps(recipePath, image->get_width(), image->get_height());

    progress.setShares(int(steps.size()) + 2);
    const auto* driver = lib->getTransformDriver();
    int share = 1;
    for (const _operation_lib& step : steps) {
        progress.beginShare(share++);
        driver->run(step.get_name_driver(), *image, step.get_parameters(), progress);
    }

    progress.beginShare(share);
    saving = true;
    return _batch_output_writer::current().write(cms, *image, output, progress);
}

// Runs processFile and tells how it ended; never throws.
fileEnd runFile(const QString& source, const QString& recipePath, const _config_params& output,
                _batch_file_progress& progress, const std::function<void(qint64)>& admit) {
    fileEnd end;
    bool saving = false;
    try {
        end.result = processFile(source, recipePath, output, progress, admit, saving);
        end.what = fileEnd::written;
    } catch (const vov::_brxerror_cancelled&) {
        end.what = fileEnd::cancelled;
    } catch (const vov::io::_write_failure& e) {
        end.what = fileEnd::failed;
        end.message = QString::fromUtf8(e.what());
        end.systemError = e.system_error();
    } catch (const std::bad_alloc&) {
        end.what = fileEnd::failed;
        end.message = tr("Out of memory");
        end.outOfMemory = true;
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
// while a file not yet placed may still take that name, and then so does
// this.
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

// One call of processBatch. Files are begun in source order on workers of
// their own, each reading its pixels once the memory it needs is granted;
// their ends are gathered, and each file is settled in source order: its
// result takes its name, or its record is kept.
class fileRun {
public:
    fileRun(const QStringList& files, const QString& recipePath, const QString& outputFolder, bool autoNumber,
            const _config_params& save, int maxInFlight, qint64 budget, QSet<QString>& written, int& writtenCount,
            qint64& peakNeed, int& peakFiles)
        : m_sources(files),
          m_recipePath(recipePath),
          m_outputFolder(outputFolder),
          m_folder(outputFolder),
          m_autoNumber(autoNumber),
          m_save(save),
          m_mostFiles(maxInFlight > 0 ? maxInFlight : _batch_parallelism::poolThreads()),
          m_budget(budget > 0 ? budget : _batch_parallelism::memoryBudget()),
          m_inputs(canonicalPaths(files)),
          m_written(written),
          m_writtenCount(writtenCount),
          m_peakNeed(peakNeed),
          m_peakFiles(peakFiles) {
        m_files.reserve(std::size_t(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) m_files.push_back(std::make_unique<file>(int(i)));
    }

    ~fileRun() {
        // Only after an error of the run itself are workers still running:
        // they end at their next report, or are refused their pixels.
        endEveryAttempt();
        while (anyRunning()) {
            waitForNews();
            takeEnded();
        }
    }

    // Runs every file; true when at least one was begun.
    bool run() {
        _progress_reporter* const reporter = _progress_reporter::get();
        while (true) {
            takeEnded();
            const bool cancelled = reporter->is_aborted();
            // After a cancel no attempt goes on. After a stop the files
            // before it go on: one after another would have processed them.
            if (cancelled) endEveryAttempt();
            settleInOrder(cancelled);
            admit();
            while (!cancelled && !stopped() && beginNext()) {
            }
            // The records given as files were begun.
            settleInOrder(cancelled);
            if (!anyRunning() && (cancelled || stopped() || m_next >= m_sources.size())) break;
            waitForNews();
        }
        return m_begun;
    }

    // Appends the records in source order. No file after a stop took its
    // name (results take theirs in source order): each is not processed.
    void appendRecords(QList<_batch_processor::errorBatchProcessor>& errors) const {
        for (qsizetype i = 0; i < m_sources.size(); ++i) {
            const std::optional<QString>& record = m_files[std::size_t(i)]->record;
            if (i == m_stopAt)
                errors.append({m_sources[i], m_stopReason});
            else if (i > m_stopAt)
                errors.append({m_sources[i], batchNotProcessed()});
            else if (record)
                errors.append({m_sources[i], *record});
        }
    }

    bool stopped() const { return m_stopAt != INT_MAX; }

private:
    // One source file of the run, through its attempts.
    struct file {
        enum state {
            queued,   // not begun (again)
            running,  // on a worker
            ended,    // its attempt ended; not yet settled
            settled,  // its result placed, or its record kept, or neither
        };
        explicit file(int i) : index(i) {}

        const int index;
        state what = queued;
        QString target;
        _config_params output;
        // One for the run, through every attempt: a file begun again hands
        // no share of the bar twice.
        std::unique_ptr<_batch_file_progress> progress;
        // Set for the attempt on its worker to end at its next report.
        std::atomic<bool> mustEnd{false};
        // Another file was running or waiting to be placed at some time
        // while this attempt ran.
        bool overlapped = false;
        // This attempt runs with no other file in flight.
        bool alone = false;
        // This attempt was dropped while it ran; the file is begun again.
        bool dropped = false;
        std::unique_ptr<QThread> thread;
        fileEnd end;
        std::optional<QString> record;

        // Told by the worker, under m_mutex: what the file needs (-1 before
        // its header is read, 0 when its size is not known), and whether it
        // may read its pixels.
        qint64 need = -1;
        enum { waiting, granted, refused } admission = waiting;
    };

    int mostFiles() const { return m_alone ? 1 : std::max(m_mostFiles, 1); }

    // The files that may be running or ended: from the first unsettled one
    // to the last one begun.
    std::span<const std::unique_ptr<file>> unsettled() const {
        return std::span<const std::unique_ptr<file>>(m_files).subspan(std::size_t(m_settled),
                                                                      std::size_t(m_reach - m_settled));
    }

    bool anyRunning() const {
        const auto files = unsettled();
        return std::any_of(files.begin(), files.end(), [](const auto& f) { return f->what == file::running; });
    }

    // Tells the running attempt to end: at its next report, or before it
    // reads its pixels.
    void endAttempt(file& f) {
        f.mustEnd.store(true);
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (f.admission == file::waiting) {
            f.admission = file::refused;
            m_admissions.notify_all();
        }
    }

    // Tells every running attempt to end.
    void endEveryAttempt() {
        for (const auto& f : unsettled())
            if (f->what == file::running) endAttempt(*f);
    }

    // Makes `f` a file to begin again: what its attempt made is dropped.
    void requeue(file& f) {
        if (f.what == file::running) {
            f.dropped = true;
            endAttempt(f);
            return;
        }
        f.end = fileEnd();
        f.record.reset();
        f.what = file::queued;
    }

    // Stops the run at file `index` for `reason`; the earliest stop counts.
    // Nothing after it takes a name: later attempts end, and what they
    // wrote is dropped.
    void stopAt(int index, const QString& reason) {
        if (index >= m_stopAt) return;
        m_stopAt = index;
        m_stopReason = reason;
        for (qsizetype i = index + 1; i < m_reach; ++i) {
            file& f = *m_files[std::size_t(i)];
            if (f.what == file::running)
                endAttempt(f);
            else
                f.end.result.reset();
        }
    }

    // File `index` was refused space or memory beside others: it is begun
    // again alone once nothing else runs, and every file after it again
    // after it, as if they had not been begun.
    void retryAlone(int index, bool space) {
        // A stop found meanwhile at a later file was found beside this one:
        // that file is begun again after it, and judged anew.
        m_stopAt = INT_MAX;
        m_stopReason.clear();
        for (qsizetype i = index; i < m_reach; ++i)
            if (m_files[std::size_t(i)]->what != file::queued) requeue(*m_files[std::size_t(i)]);
        m_next = index;
        m_aloneAt = index;
        // A drive close to full takes one result at a time from now on.
        if (space) m_alone = true;
    }

    // Decides what an ended attempt means for its file and for the run.
    void judge(file& f) {
        const fileEnd& end = f.end;
        if (end.what != fileEnd::failed) return;
        const bool refusedBeside = (batchOutOfSpace(end.systemError) || end.outOfMemory) && f.overlapped;
        const QString reason = batchStopReason(end.systemError, end.message);
        if (refusedBeside)
            retryAlone(f.index, batchOutOfSpace(end.systemError));
        else if (!reason.isEmpty())
            stopAt(f.index, reason);
        else if (end.inSave && !QFileInfo(m_outputFolder).isDir())
            stopAt(f.index, batchFolderGone(m_outputFolder));
        else
            f.record = end.message;
    }

    // Takes the ends of the attempts whose workers have finished.
    void takeEnded() {
        std::deque<int> ended;
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            ended.swap(m_ended);
        }
        for (const int index : ended) {
            file& f = *m_files[std::size_t(index)];
            f.thread->wait();
            f.thread.reset();
            f.what = file::ended;
            if (f.alone && m_aloneAt == index) m_aloneAt = INT_MAX;
            if (f.dropped) {
                f.dropped = false;
                requeue(f);
                continue;
            }
            if (index > m_stopAt) {
                f.end.result.reset();
                continue;
            }
            judge(f);
        }
    }

    // Settles the ended files in source order: each result takes its name
    // once every earlier file is settled. After a cancel no further result
    // takes its name.
    void settleInOrder(bool cancelled) {
        while (m_settled < m_next) {
            file& f = *m_files[std::size_t(m_settled)];
            if (f.what != file::ended) return;
            if (f.end.what == fileEnd::written && m_settled <= m_stopAt && !cancelled) {
                if (!place(f)) continue;  // judged anew: begun again, or the run stopped here
            }
            f.end.result.reset();
            f.what = file::settled;
            ++m_settled;
        }
    }

    // Gives a written result its name; false when that failed (the failure
    // is judged as the attempt's own).
    bool place(file& f) {
        try {
            if (f.end.result) _batch_output_writer::current().place(*f.end.result, f.target);
        } catch (const vov::io::_write_failure& e) {
            failedInSave(f, QString::fromUtf8(e.what()), e.system_error());
            return false;
        } catch (const std::exception& e) {
            failedInSave(f, QString::fromUtf8(e.what()), 0);
            return false;
        }
        ++m_writtenCount;
        // A file the driver did not leave at the target has no path.
        const QString written = QFileInfo(f.target).canonicalFilePath();
        if (!written.isEmpty()) m_written.insert(written);
        return true;
    }

    void failedInSave(file& f, const QString& message, int systemError) {
        f.end.result.reset();
        f.end.what = fileEnd::failed;
        f.end.message = message;
        f.end.systemError = systemError;
        f.end.inSave = true;
        judge(f);
    }

    // Grants the files waiting for their pixels the memory they need, in
    // source order, each once it fits beside the files in flight. The
    // planes that ended files left for reuse count as taken while they are
    // kept: what of them would not fit beside the files in flight and the
    // one granted goes back first (the oldest first; the newest are the
    // likeliest to serve the next file).
    void admit() {
        vov::utils::_block_pool& pool = vov::utils::_block_pool::instance();
        const std::lock_guard<std::mutex> hold(m_mutex);
        std::vector<qint64> inFlight;
        qint64 inUse = 0;
        for (const auto& f : unsettled())
            if (f->what == file::running && f->admission == file::granted) {
                inFlight.push_back(f->need);
                inUse += f->need;
            }
        for (const auto& f : unsettled()) {
            if (f->what != file::running || f->admission != file::waiting) continue;
            // Still reading its header, or not fitting yet: the files after
            // it wait behind it.
            if (f->need < 0 || !_batch_parallelism::fits(f->need, inFlight, mostFiles(), m_budget)) return;
            inFlight.push_back(f->need);
            inUse += f->need;
            pool.give_back_beyond(std::size_t(m_budget - std::min(m_budget, inUse)));
            f->admission = file::granted;
            m_admissions.notify_all();
            m_peakNeed = std::max(m_peakNeed, inUse);
            m_peakFiles = std::max(m_peakFiles, int(inFlight.size()));
        }
    }

    // Begins the next file when it may begin now: true when it was handed
    // to a worker or given its record (the next one may follow).
    bool beginNext() {
        if (m_next >= m_sources.size()) return false;
        file& f = *m_files[std::size_t(m_next)];
        if (f.what != file::queued) return false;  // a dropped attempt has not ended yet
        // Results wait in source order to be placed: the files begun ahead
        // of the first unsettled one are bounded.
        if (m_next - m_settled >= 2 * qsizetype(mostFiles())) return false;
        int running = 0;
        for (const auto& other : unsettled()) {
            if (other->what != file::running) continue;
            // None begins beside a file that runs alone.
            if (other->alone) return false;
            ++running;
        }
        const bool alone = m_alone || m_next == m_aloneAt;
        if (running >= mostFiles() || (alone && running > 0)) return false;
        return begin(f, alone);
    }

    // Checks the folder, names file `f` and hands it to a worker. True when
    // it was handed out or given its record; false when it must wait for a
    // file not yet placed, or the run stopped.
    bool begin(file& f, bool alone) {
        const QString& source = m_sources[f.index];
        // Asked before each file: the folder may go while the batch runs,
        // and it is never made again here.
        if (!QFileInfo(m_outputFolder).isDir()) {
            stopAt(f.index, batchFolderGone(m_outputFolder));
            return false;
        }
        int refusal = 0;
        const QString folderProblem = outputFolderWriteProblem(m_outputFolder, &refusal);
        if (!folderProblem.isEmpty()) {
            // A drive that went read-only, or is full, stops the run; a
            // folder that refuses this user is said for each file.
            const QString reason = batchStopReason(refusal, folderProblem);
            if (!reason.isEmpty()) {
                stopAt(f.index, reason);
                return false;
            }
            f.record = folderProblem;
            f.what = file::ended;
            passNext();
            return true;
        }

        _config_params output = m_save;
        try {
            if (!m_ext) m_ext = extensionOf(QString::fromStdWString(m_save.get_string("format")));
            const std::optional<QString> name = decideName(
                source, *m_ext, m_folder, [this](const QString& path) { return taken(path); },
                [this](const QString& path) { return exists(path); });
            if (!name) return false;
            f.target = *name;
            output.set_string("file", f.target.toStdWString());
        } catch (const vov::_brxerror& e) {
            // This file cannot be named (no format); the next one may be.
            f.record = QString::fromUtf8(e.what());
            f.what = file::ended;
            passNext();
            return true;
        }
        f.output = output;
        f.alone = alone;
        launch(f);
        passNext();
        return true;
    }

    // The next file was begun or given its record.
    void passNext() {
        ++m_next;
        m_reach = std::max(m_reach, m_next);
    }

    void launch(file& f) {
        m_begun = true;
        if (!f.progress) {
            file* const at = &f;
            f.progress = std::make_unique<_batch_file_progress>(*_progress_reporter::get(),
                                                                [at] { return at->mustEnd.load(); });
        }
        f.mustEnd.store(false);
        f.end = fileEnd();
        f.overlapped = false;
        for (const auto& other : unsettled()) {
            if (other.get() == &f || (other->what != file::running && other->what != file::ended)) continue;
            other->overlapped = true;
            f.overlapped = true;
        }
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            f.need = -1;
            f.admission = file::waiting;
        }
        f.what = file::running;
        file* const running = &f;
        const QString source = m_sources[f.index];
        f.thread.reset(QThread::create([this, running, source] {
            running->end = runFile(source, m_recipePath, running->output, *running->progress,
                                   [this, running](qint64 need) { waitForMemory(*running, need); });
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_ended.push_back(running->index);
            m_news = true;
            m_changed.notify_all();
        }));
        f.thread->setStackSize(kWorkerStackSize);
        f.thread->start();
    }

    // On the worker: tells what the file needs and waits until it may read
    // its pixels; throws the cancellation error when it must end instead.
    void waitForMemory(file& f, qint64 need) {
        std::unique_lock<std::mutex> hold(m_mutex);
        f.need = std::max<qint64>(need, 0);
        m_news = true;
        m_changed.notify_all();
        m_admissions.wait(hold, [&] { return f.admission != file::waiting; });
        const bool refused = f.admission == file::refused;
        hold.unlock();
        if (refused) vov::brxcancel();
    }

    // Waits until a worker has told something, or a moment has passed (the
    // user may have cancelled).
    void waitForNews() {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait_for(hold, std::chrono::milliseconds(100), [this] { return m_news; });
        m_news = false;
    }

    // Whether a file not yet settled may take the name `path`, with case
    // ignored: a drive that ignores case takes both names for one file.
    bool unsettledAt(const QString& path) const {
        const auto files = unsettled();
        return std::any_of(files.begin(), files.end(), [&](const auto& f) {
            return (f->what == file::running || f->what == file::ended) && !f->target.isEmpty() &&
                   f->target.compare(path, Qt::CaseInsensitive) == 0;
        });
    }

    // Whether a file of the run may not be written over at `path`; nothing
    // while a file not yet placed may take that name.
    std::optional<bool> taken(const QString& path) const {
        if (unsettledAt(path)) return std::nullopt;
        if (holdsOnDrive(m_inputs, path) || holdsOnDrive(m_written, path)) return true;
        return m_autoNumber && QFileInfo::exists(path);
    }

    std::optional<bool> exists(const QString& path) const {
        if (unsettledAt(path)) return std::nullopt;
        return QFileInfo::exists(path);
    }

    const QStringList& m_sources;
    const QString& m_recipePath;
    const QString m_outputFolder;
    const QDir m_folder;
    const bool m_autoNumber;
    const _config_params& m_save;
    const int m_mostFiles;
    const qint64 m_budget;
    const QSet<QString> m_inputs;
    QSet<QString>& m_written;
    int& m_writtenCount;
    qint64& m_peakNeed;
    int& m_peakFiles;

    std::vector<std::unique_ptr<file>> m_files;
    std::optional<QString> m_ext;
    // The next file to begin; every file before it is running, ended or
    // settled, every file from it on is queued.
    qsizetype m_next = 0;
    // The files settled so far, from the first.
    qsizetype m_settled = 0;
    // One past the last file ever begun.
    qsizetype m_reach = 0;
    bool m_begun = false;
    // One file at a time from now on: the drive is close to full.
    bool m_alone = false;
    // The file to be begun again alone, INT_MAX when none.
    int m_aloneAt = INT_MAX;
    // The file at which the run stopped, INT_MAX while it goes on.
    int m_stopAt = INT_MAX;
    QString m_stopReason;

    // Guards what the workers tell (their ends, their needs) and the
    // admissions they wait for.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::condition_variable m_admissions;
    std::deque<int> m_ended;
    bool m_news = false;
};

}  // namespace

_batch_processor* _batch_processor::create() { return new _batch_processor(); }

QString _batch_processor::autonumering(const QString& source, const QString& format, const QString& outputFolder,
                                       bool autoNumber, const QStringList& sources) {
    const QSet<QString> inputs = canonicalPaths(sources);
    const auto taken = [&](const QString& path) -> std::optional<bool> {
        return holdsOnDrive(inputs, path) || (autoNumber && QFileInfo::exists(path));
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
    fileRun run(files, recipePath, outputFolder, autoNumber, save, m_maxInFlight, m_budget, m_written, m_writtenCount,
                m_peakNeed, m_peakFiles);
    const bool begun = run.run();
    m_stopped = run.stopped();
    run.appendRecords(errors);
    return begun;
}
