#pragma once
// The batch processor: applies one recipe file to many images and writes each
// result into an output folder. Failures are collected per item as records
// and the batch goes on.

#include <QString>
#include <QStringList>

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

    virtual ~_batch_processor() = default;
};
