#pragma once
// Merges a custom series of exposures into new document states on the worker
// thread.
//
//   task.set_params(operation, desktop);   // the operation must outlive the run
//   ... run it behind the progress window (percentage, Cancel) ...
//   QVector<_historic_image*> states;
//   task.get_params(states);               // merged, or unmapped then mapped
//   task.clear();                          // the states are now the caller's
//
// The states belong to the task until clear(); the next run and the
// destructor delete those still held. A failure keeps the error's text; a
// cancel leaves no states and no text.

#include <QSize>
#include <QVector>

#include "core/records/operation_ui.h"
#include "task/progress_task.h"

class _historic_image;

class mergeHDRTask : public _progress_task {
    Q_OBJECT

public:
    mergeHDRTask();
    ~mergeHDRTask() override;

    // Copies the operation (description, steps, type); the lists its step
    // points at stay the caller's. `desktop` is the desktop's size, read on
    // the GUI thread, for the preview of a manual white balance.
    void set_params(const _operation_ui& op, QSize desktop = QSize());
    // Copies the result vector into `out`.
    void get_params(QVector<_historic_image*>& out);
    // Forgets the results without deleting them.
    void clear();

    void run() override;

private:
    _operation_ui m_operation{_operation_ui::e_operation_type(0)};
    QSize m_desktop;
    QVector<_historic_image*> m_results;
};
