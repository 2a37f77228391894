/*
 * Keeps the undo history of _edited_document and the undo_redo_menu in step. record pushes the
 * state and its operation and adds the description to the menu. step runs an _undoredo_task
 * through the runner and moves the menu one entry per step, only after the task succeeds.
 */
#include "ui/window/history_steps.h"

#include "core/document/edited_document.h"
#include "core/records/operation_ui.h"
#include "task/undoredo_task.h"
#include "ui/window/main_window.h"
#include "ui/history/undo_redo_menu.h"

historySteps::historySteps(_edited_document& document, undo_redo_menu& menu, runner run)
    : m_document(document), m_menu(menu), m_run(std::move(run)) {}

void historySteps::record(_historic_image* state, const _operation_ui& op) {
    m_document.pushState(state);
    m_document.pushOperation(op);
    m_menu.push_to_menu(op.get_description());
}

bool historySteps::step(direction way, int n) {
    const bool undo = way == back;
    const size_t steps = undo ? m_document.stepsBack() : m_document.stepsForward();
    // Example: with 3 steps back available, n from 1 to 3 goes on; 0 or 4 returns false before any
    // task runs.
    if (n < 1 || size_t(n) > steps) return false;
    _undoredo_task task;
    task.set_params(m_document.undoManager(), undo ? _undoredo_task::UNDO : _undoredo_task::REDO, n);
    // A step that failed or was cancelled left the history as it was.
    if (!m_run(&task, undo ? MainWindow::tr("Undo") : MainWindow::tr("Redo"))) return false;
    for (int i = 0; i < n; ++i) undo ? m_menu.undo_menu() : m_menu.redo_menu();
    m_menu.update_menu();
    return true;
}
