#pragma once
// The batch processor: applies one recipe file to many images and writes each
// result into an output folder. Failures are collected per item as records
// and the batch goes on.

#include <QString>

class _batch_processor {
public:
    // One failed item: the file (a source image, an output path or, when a
    // whole batch item fails, its recipe) and the error's text.
    struct errorBatchProcessor {
        QString file;
        QString message;
    };

    virtual ~_batch_processor() = default;
};
