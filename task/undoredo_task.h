#pragma once
// Walks the undo history several steps back or forward on the worker thread
// (the one state that becomes current is read from its swap file).
//
// A state that cannot be read back, running out of memory or a cancel is
// reported as the task's error like in every other task; the history then
// stays as it was, with its current state resident.

#include <cstddef>

#include "task/progress_task.h"

class _undo_redo_manager;

class _undoredo_task : public _progress_task {
    Q_OBJECT

public:
    enum enumUndoType : int { UNDO = 0, REDO = 1 };

    _undoredo_task();
    ~_undoredo_task() override;

    // The manager is not owned; steps below 1 walk one step.
    void set_params(_undo_redo_manager* manager, enumUndoType direction, int steps);

    void run() override;

private:
    _undo_redo_manager* m_manager = nullptr;
    enumUndoType m_direction = UNDO;
    size_t m_steps = 1;
};
