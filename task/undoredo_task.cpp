/*
 * Walks the undo history: set_params() clamps the step count to at least one, and run() asks the
 * unowned manager to undo or redo that far, doing nothing without a manager.
 */
#include "task/undoredo_task.h"

#include "core/document/undo_redo_manager.h"

_undoredo_task::_undoredo_task() = default;

_undoredo_task::~_undoredo_task() = default;

void _undoredo_task::set_params(_undo_redo_manager* manager, enumUndoType direction, int steps) {
    m_manager = manager;
    m_direction = direction;
    // For example, steps 0 or -3 become 1, and 4 stays 4.
    m_steps = steps < 1 ? 1 : size_t(steps);
}

void _undoredo_task::run() {
    runGuarded([&] {
        if (!m_manager) return;
        if (m_direction == UNDO)
            m_manager->undo_to_pos(m_steps);
        else if (m_direction == REDO)
            m_manager->redo_to_pos(m_steps);
    });
}
