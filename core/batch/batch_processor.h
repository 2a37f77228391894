#pragma once
// The batch processor: applies one recipe file to many images and writes each
// result into an output folder. Failures are collected per item as records
// and the batch goes on.
//
//   std::unique_ptr<_batch_processor> p(_batch_processor::create());
//   p->processBatch(images, recipe, folder, autoNumber, save, errors);
//
// Each image is loaded (its format judged by content), the recipe is read
// anew and fitted to its size, its steps run in order, and the result is
// saved through the output driver's temporary file, so a failed save leaves
// an existing target as it was. Every image is freed before the next one is
// loaded. Progress and cancellation go through the progress singleton, whose
// task count the caller sets: one share for the load, one per step and one
// for the save of every image.
//
// One processor serves one batch run, all its recipes alike, and never
// writes over a file it has written itself: a name it has already written
// gets the numbered form, as a name of one of its sources does, so two
// recipes over the same images give two files per image.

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

    // Processes `files` in order, the save parameters' "format" naming the
    // output driver; appends one record {source, message} per failed file
    // and never clears `errors`. A file is not begun while the output folder
    // cannot be made or written to: its record says so. A cancelled file
    // ends the call without a record and without an output. True when at
    // least one file was begun. A format the save table does not know is
    // std::runtime_error "Unsupported file type", which leaves the call.
    bool processBatch(const QStringList& files, const QString& recipePath, const QString& outputFolder,
                      bool autoNumber, const vov::configuration::_config_params& save,
                      QList<errorBatchProcessor>& errors);

    // The absolute path of the output of `source` in `format` inside
    // `outputFolder` (made with its parents when missing): the source's name
    // up to its first '.', then the format's extension ("photo.tiff"). With
    // `autoNumber` a name that exists goes to the first free of
    // "photo - 0.tiff", "photo - 1.tiff", ...; without it an existing file is
    // replaced. A name that is one of `sources` is always numbered, so a
    // batch never writes over its own input.
    static QString autonumering(const QString& source, const QString& format, const QString& outputFolder,
                                bool autoNumber, const QStringList& sources = QStringList());

protected:
    _batch_processor() = default;

private:
    // The files this processor has written, by their own paths.
    QSet<QString> m_written;
};
