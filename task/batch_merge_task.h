#pragma once
// The worker task of a batch merge: merges each group of bracketed exposures
// of a mergeHDROperation into one HDR file in the output folder.
//
//   batchMergeTask task;
//   task.setParams(operation);        // the operation must outlive the run
//   ... run it behind the progress window (percentage, Cancel) ...
//   if (task.hasError() && !cancelled) show(task.getErrors());
//
// A group that fails gives one record (its output path, the error's text)
// and the next group is merged. A drive that is full or has become
// read-only, or an output folder that has gone while the run went on,
// stops the run instead: one record says why, each later group gets the
// record "not processed", and the folder is never made again. A failure before the groups are reached (an
// operation that is not one "mergetohdr" step, missing parameters) gives one
// record too, so a run never ends as complete with nothing written.
// Outputs never replace an existing file: "scene.hdr" becomes "scene(1).hdr",
// then "scene(2).hdr" (getOutputFilePath). Cancel ends the group being
// merged without a record and merges no further group; the task then
// tells how many of its groups it wrote.

#include <QList>
#include <QString>

#include "core/batch/batch_processor.h"
#include "core/merge/merge_hdr_operation.h"
#include "task/progress_task.h"

class batchMergeTask : public _progress_task {
    Q_OBJECT

public:
    batchMergeTask();
    ~batchMergeTask() override;

    // Copies the whole operation; the lists and save configuration its step
    // points at stay the caller's.
    void setParams(const mergeHDROperation& op);
    QList<_batch_processor::errorBatchProcessor> getErrors() const;
    // The results the run was to write: one per group.
    int plannedCount() const;
    // The results it wrote.
    int writtenCount() const { return m_written; }

    // Neither clears the error list nor uses the error text.
    void run() override;
    // True when any record was collected.
    bool hasError() const override;

    // The first free path for `name` in `folder`: the name itself, else
    // "<base>(<n>).<suffix>" for n = 1, 2, ... (base up to the first dot,
    // suffix after the last).
    QString getOutputFilePath(const QString& folder, const QString& name);

private:
    QList<_batch_processor::errorBatchProcessor> m_errors;
    mergeHDROperation m_operation;
    int m_written = 0;
};
