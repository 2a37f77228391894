#pragma once
// An HDR merge of brackets into the edited document: the merge task runs
// behind the progress dialog (its display images sized for the screen), the
// document's states are replaced by the merged image and, when the merge
// maps the dynamic range too, the mapped image follows as an undo step named
// after the merge.
//
//   hdrMergeRun merges(document, undoMenu, [&](task, label) { return runTask(task, label, true); });
//   if (merges.run(op)) <the window adopts the new document>;

#include <QString>

#include <functional>
#include <memory>

class _edited_document;
class _progress_task;
class mergeHDROperation;
class mergeHDRTask;
class undo_redo_menu;

class hdrMergeRun {
public:
    // Runs a task behind the progress dialog; false after an abort or a
    // failure (already reported).
    using runner = std::function<bool(_progress_task*, const QString&)>;

    hdrMergeRun(_edited_document& document, undo_redo_menu& menu, runner run);
    ~hdrMergeRun();

    // Merges; false, with the document unchanged, when the task did not end well.
    bool run(const mergeHDROperation& op);

private:
    _edited_document& m_document;
    undo_redo_menu& m_menu;
    runner m_run;
    std::unique_ptr<mergeHDRTask> m_task;
};
