/*
 * Holds the task's error text; hasError() is true for any non-empty text, and setError() keeps
 * nothing while the shared reporter is aborted.
 */
#include "task/progress_task.h"

_progress_task::_progress_task() = default;

_progress_task::~_progress_task() = default;

bool _progress_task::hasError() const { return !m_error.isEmpty(); }

QString _progress_task::getError() { return m_error; }

void _progress_task::setError(const QString& text) {
    if (_progress_reporter::get()->is_aborted()) return;
    m_error = text;
}
