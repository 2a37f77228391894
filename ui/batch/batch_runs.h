#pragma once
// The editor's batch front ends: batch processing (the items and save
// settings asked through the prompts) and a batch merge to HDR. Each runs
// its task behind the progress dialog, cancellable, then tells that it is
// done or reports the files that failed, with how many results were
// written of how many. A cancelled run says so in one report, with the
// failures so far (a message alone when there were none).
//
//   batchRuns batches(window, [&](task, label) { <show the task with progress> },
//                     [&](icon, title, text) { messageBox(icon, title, text); });
//   batches.process();

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;
class _progress_task;
class mergeHDROperation;

class batchRuns {
public:
    // Runs the task behind the progress dialog and returns once it has ended.
    using shower = std::function<void(_progress_task*, const QString&)>;
    // Tells the user something (nothing after the user stopped a task).
    using teller = std::function<void(QMessageBox::Icon, const QString&, const QString&)>;

    batchRuns(QWidget& parent, shower show, teller tell);

    // Asks for the items and the save settings, then processes them.
    void process();
    // Merges each bracket set of a batch merge.
    void merge(const mergeHDROperation& op);

private:
    // True when the task ended with errors or was cancelled, for the caller
    // to report; else `doneText` is told under "Information".
    bool run(_progress_task& task, const QString& label, const QString& doneText);
    // The report of a run that `run` returned true for: its failures under
    // `title` (empty: the report's own) with the results written, or the
    // results written alone after a cancel without failures.
    template <class Task>
    void report(const Task& task, const QString& title) const;

    QWidget& m_parent;
    shower m_show;
    teller m_tell;
};
