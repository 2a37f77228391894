#pragma once
// The report shown after a batch (of recipes, or of merges to HDR) that had
// failures: "Batch Processing", one row per failed file under "Source
// filename" and "Error message", in the order they failed, and one OK
// button. A long text (a path, a system's message) wraps in its row, so
// that it reads whole at any size of the window; a cell wider than its
// column shows its whole text as its tool tip too, and the window (with a
// size grip and a maximise button) and the columns can be resized. The
// caller runs it modally and may give it its own title ("Merge to HDR
// report") and a summary beside the OK button ("Cancelled: 12 of 120
// results were written.").

#include <QDialog>
#include <QList>

#include <memory>

#include "core/batch/batch_processor.h"

namespace Ui {
class batchProcessingError;
}

class batchProcessingError : public QDialog {
    Q_OBJECT
public:
    batchProcessingError(QWidget* parent, const QList<_batch_processor::errorBatchProcessor>& errors);
    ~batchProcessingError() override;

    // The line beside the OK button; empty by default.
    void setSummary(const QString& text);

private:
    std::unique_ptr<Ui::batchProcessingError> m_ui;
};
