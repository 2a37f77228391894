#pragma once
// An HDR merge of brackets into the edited document: the merge task runs
// behind the progress dialog (its display images sized for the screen) while
// the document stays as it is; once the merge has its result, the window
// closes the document and the merged image becomes its first state and,
// when the merge maps the dynamic range too, the mapped image follows as an
// undo step named after the merge.
//
//   hdrMergeRun merges(document, undoMenu, [&](task, label) { return runTask(task, label, true); });
//   if (merges.run(op)) { <the old document goes>; merges.take(op); <the window adopts it> }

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

    // Merges, leaving the document untouched: false when the task did not
    // end well (already reported); on true the result waits for take().
    bool run(const mergeHDROperation& op);
    // Hands the result of the last run to the document, which the window has
    // emptied; `op` is the operation that run.
    void take(const mergeHDROperation& op);

private:
    _edited_document& m_document;
    undo_redo_menu& m_menu;
    runner m_run;
    std::unique_ptr<mergeHDRTask> m_task;
};
