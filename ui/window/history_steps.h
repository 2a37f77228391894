#pragma once
// The undo and redo of the edited document as the window offers them: a
// step recorded with its name in the undo menu, and undo or redo of one or
// several steps at once, run as a task, with the undo and redo menus moved
// along.
//
//   historySteps steps(document, undoMenu, [&](task, label) { return runTask(task, label, false); });
//   steps.record(result, op);             // one undo step named by op
//   if (steps.step(historySteps::back, 2)) <show the document's current state>;

#include <QString>

#include <functional>

class _edited_document;
class _historic_image;
class _operation_ui;
class _progress_task;
class undo_redo_menu;

class historySteps {
public:
    // Runs a task behind the progress dialog; false after an abort or a
    // failure (already reported).
    using runner = std::function<bool(_progress_task*, const QString&)>;
    enum direction { back, forward };

    historySteps(_edited_document& document, undo_redo_menu& menu, runner run);

    // Makes `state` (taken over), made by `op`, the current state, as one
    // undo step.
    void record(_historic_image* state, const _operation_ui& op);
    // Takes n steps back or forward; false (and nothing done) when the
    // document has fewer. The document's current state is the undo
    // manager's afterwards, even when the task failed.
    bool step(direction way, int n);

private:
    _edited_document& m_document;
    undo_redo_menu& m_menu;
    runner m_run;
};
