#pragma once
// The batch processor: applies one recipe file to many images and writes each
// result into an output folder. Failures are collected per item as records
// and the batch goes on.
//
//   std::unique_ptr<_batch_processor> p(_batch_processor::create());
//   p->processBatch(images, recipe, folder, autoNumber, save, errors);
//
// Each image is opened (its format judged by content, its size read from
// its header), loaded, the recipe is read anew and fitted to its size, its
// steps run in order, and the result is written into a temporary file of
// the output driver's (_batch_output_writer), which takes its name in the
// output folder only once it is whole, so a failed save leaves an existing
// target as it was.
//
// Several images are processed side by side, each on a worker thread of its
// own, as many as the library's pool has threads and memory allows
// (_batch_parallelism): an image's pixels are read only once what it needs
// fits beside what the images in flight need. What a run writes does not
// depend on how many images overlap, nor on their timing: results take
// their places in the output folder in source order, each only once every
// earlier image of the run has been written or has failed; names are
// decided one image at a time in source order, each as it would be when
// the images before it had all ended (a name that an image not yet placed
// may take waits for that image's end), compared as the output drive
// compares them (a drive that ignores case takes "A.tiff" and "a.tiff" for
// one file); the records come in source order. Progress goes to the
// progress singleton as finished shares (_batch_file_progress), whose task
// count the caller sets: one share for the load, one per step and one for
// the save of every image. Cancel ends every image in flight at its next
// progress report, without a record and without an output; no further image
// is begun, and no result not yet placed takes its name.
//
// The output folder is made ready before the run starts (the batch dialog
// asks about a missing one); the processor never makes it. A folder that
// is missing when an image is about to start, or after a save failed, has
// gone (a drive disconnected, a folder removed), and the run stops: one
// record says why, and each later image that was not written gets a record
// saying it was not processed. A write the system refused for want of
// space (ENOSPC, EDQUOT) or because the drive became read-only (EROFS)
// stops the run the same way, as every further image would fail alike. An
// image that stops the run leaves exactly what one image after another
// would: no later result has taken its place, and what was written of
// later ones is removed. An image refused space, or memory, while others
// were in flight is first processed again alone, the images after it
// again after it, and it gets a record only if it fails alone too; after a
// refusal of space the rest of the call takes one image at a time, so that
// a nearly full drive takes the results one after another would give it. A
// refusal that concerns one file only gives that file's record and the
// batch goes on. A folder that exists but takes no file gives each image a
// record without processing it.
//
// One processor serves one batch run, all its recipes alike, and never
// writes over a file it has written itself: a name it has already written
// gets the numbered form, as a name of one of its sources does, so two
// recipes over the same images give two files per image. Once the run has
// stopped, later calls give each of their images the record "not
// processed".

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "vivirovar/config_params.h"

class _batch_processor {
public:
    // One failed item: the file (a source image, an output path or, when a
    // whole batch item fails, its recipe) and the error's text.
    struct errorBatchProcessor {
        QString file;
        QString message;
    };

    // One batch job: a recipe applied to images, results written into a
    // folder (numbered when a name is taken and auto-numbering is on).
    struct batchItem {
        bool autoNumber = false;
        QString outputFolder;
        QString recipePath;
        QStringList images;
    };

    static _batch_processor* create();
    virtual ~_batch_processor() = default;

    // Processes `files`, the save parameters' "format" naming the output
    // driver; appends one record {source, message} per failed file, in
    // source order, and never clears `errors`. A file is not begun while
    // the output folder cannot be written to: its record says so. A
    // cancelled file ends without a record and without an output. True
    // when at least one file was begun. A format the save table does not
    // know is std::runtime_error "Unsupported file type", which leaves the
    // call.
    bool processBatch(const QStringList& files, const QString& recipePath, const QString& outputFolder,
                      bool autoNumber, const vov::configuration::_config_params& save,
                      QList<errorBatchProcessor>& errors);

    // The absolute path of the output of `source` in `format` inside
    // `outputFolder` (which is not made): the source's name up to its first
    // '.', then the format's extension ("photo.tiff"). With `autoNumber` a
    // name that exists goes to the first free of "photo - 0.tiff",
    // "photo - 1.tiff", ...; without it an existing file is replaced. A
    // name that is one of `sources` is always numbered, so a batch never
    // writes over its own input; names are compared as the output drive
    // compares them (on a drive that ignores case "photo.tiff" is the
    // source "Photo.TIFF").
    static QString autonumering(const QString& source, const QString& format, const QString& outputFolder,
                                bool autoNumber, const QStringList& sources = QStringList());

    // The results this run has written so far.
    int writtenCount() const { return m_writtenCount; }
    // True once the run has stopped (a full drive, a folder gone).
    bool stopped() const { return m_stopped; }
    // The most memory the images in flight needed together at any time so
    // far, as _batch_parallelism estimates it, and the most images that
    // were in flight at once.
    qint64 peakNeed() const { return m_peakNeed; }
    int peakFilesInFlight() const { return m_peakFiles; }

    // At most `files` images side by side (1: one after another); 0, the
    // default, chooses from the pool's threads and the memory an image
    // needs.
    void setMaxFilesInFlight(int files) { m_maxInFlight = files; }
    // The memory the images in flight may need together; 0, the default,
    // takes _batch_parallelism::memoryBudget() at the start of each call.
    void setMemoryBudget(qint64 bytes) { m_budget = bytes; }

protected:
    _batch_processor() = default;

private:
    // The files this processor has written, by their own paths.
    QSet<QString> m_written;
    int m_writtenCount = 0;
    bool m_stopped = false;
    int m_maxInFlight = 0;
    qint64 m_budget = 0;
    qint64 m_peakNeed = 0;
    int m_peakFiles = 0;
};
