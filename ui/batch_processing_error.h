#pragma once
// The report shown after a batch (a batch of recipes, or merges to HDR) that
// had failures: every failed file with the error's text, in the order they
// failed, in a two-column list "File" / "Message" (the QTreeWidget
// "errorList", one top-level row per record), and a Close button. The
// caller runs it modally and may give it its own title; the default is
// "Batch processing report".

#include <QList>

#include "core/batch_processor.h"
#include "ui/custom_dialog.h"

class batchProcessingError : public CustomDialog {
    Q_OBJECT
public:
    batchProcessingError(QWidget* parent, const QList<_batch_processor::errorBatchProcessor>& errors);
    ~batchProcessingError() override;
};
