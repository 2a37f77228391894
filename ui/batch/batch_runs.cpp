/*
 * Runs the two batch jobs from the main window. process asks the prompts for recipe jobs, while
 * merge takes a prepared merge operation. Both hand their task to run, which shows it with a label
 * and then either says it is done or leaves report to give the written count and any errors.
 */
#include "ui/batch/batch_runs.h"

#include <QCoreApplication>
#include <QDir>

#include "core/facade/progress_reporter.h"
#include "task/batch_merge_task.h"
#include "task/batch_processing_task.h"
#include "ui/window/main_window_prompts.h"

namespace {

// Texts are looked up in the MainWindow translation context.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

}  // namespace

batchRuns::batchRuns(QWidget& parent, shower show, teller tell)
    : m_parent(parent), m_show(std::move(show)), m_tell(std::move(tell)) {}

// True means a report is due, because the task hit an error or was cancelled; false means the done
// message has already been shown.
bool batchRuns::run(_progress_task& task, const QString& label, const QString& doneText) {
    m_show(&task, label);
    // A cancelled run is reported too: what it wrote, what failed so far.
    if (task.hasError() || _progress_reporter::get()->is_aborted()) return true;
    m_tell(QMessageBox::Information, tr("Information"), doneText);
    return false;
}

template <class Task>
void batchRuns::report(const Task& task, const QString& title) const {
    // For example, an aborted run that wrote 12 of 120 reads "Cancelled: 12 of 120 results were
    // written."
    const QString summary = (_progress_reporter::get()->is_aborted() ? tr("Cancelled: %1 of %2 results were written.")
                                                                     : tr("%1 of %2 results were written."))
                                .arg(task.writtenCount())
                                .arg(task.plannedCount());
    const _main_window_prompts& prompts = _main_window_prompts::current();
    // Errors get the full report with the summary; otherwise only the summary is shown.
    if (task.hasError())
        prompts.report(&m_parent, title, summary, task.getErrors());
    else
        prompts.tell(&m_parent, QMessageBox::Information, tr("Information"), summary);
}

void batchRuns::process() {
    QList<batchProcessingDlg::batchItem> items;
    vov::configuration::_config_params save;
    // Returns without running anything when batch answers false.
    if (!_main_window_prompts::current().batch(&m_parent, items, save)) return;
    batchProcessingTask task;
    task.setParams(save, items);
    if (run(task, tr("Batch processing..."), tr("Batch operation complete!"))) report(task, QString());
}

void batchRuns::merge(const mergeHDROperation& op) {
    batchMergeTask task;
    task.setParams(op);
    const QString done = tr("Merge to HDR complete!") + "\n\n" +
                         tr("The merged images are in '%1'.").arg(QDir::toNativeSeparators(op.m_output_folder));
    if (run(task, tr("Merge to HDR..."), done)) report(task, tr("Merge to HDR report"));
}
