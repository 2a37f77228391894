#pragma once
// The worker task of batch processing: applies each job's recipe to its
// images and writes the results (see _batch_recipe_service).
//
//   batchProcessingTask task;
//   task.setParams(dialog.getSaveConfiguration(), dialog.getBatchItems());
//   ... run it behind the progress window (percentage, Cancel) ...
//   if (task.hasError() && !cancelled) show(task.getErrors());
//
// Before any image is touched every recipe is read, which also sizes the
// progress bar: per image one share for reading it, one per recipe step and
// one for writing it. A recipe that cannot be read or translated gives each
// image of its job a record with the reason, and none of them is written;
// the other jobs run. An image that fails gives one record and the batch
// goes on. A failure that ends a job records that job's recipe and skips
// the remaining jobs. No job writes over a file that an earlier job of the
// run wrote: such a name gets the numbered form. A run that stopped (a full
// drive, an output folder gone) gives each image of the later jobs a
// record saying it was not processed.
//
// Afterwards, also after a cancel, the task tells how many results it was
// to write (one per image of every job) and how many it wrote.

#include <QList>

#include "core/batch/batch_processor.h"
#include "task/progress_task.h"
#include "vivirovar/config_params.h"

class batchProcessingTask : public _progress_task {
    Q_OBJECT

public:
    batchProcessingTask();
    ~batchProcessingTask() override;

    void setParams(const vov::configuration::_config_params& save, const QList<_batch_processor::batchItem>& items);
    QList<_batch_processor::errorBatchProcessor> getErrors() const;
    // The results the run was to write: one per image of every job.
    int plannedCount() const;
    // The results it wrote.
    int writtenCount() const { return m_written; }

    // Neither clears the error list nor uses the error text.
    void run() override;
    // True when any record was collected.
    bool hasError() const override;

private:
    vov::configuration::_config_params m_save;
    QList<_batch_processor::batchItem> m_items;
    QList<_batch_processor::errorBatchProcessor> m_errors;
    int m_written = 0;
};
