#pragma once
// Applies one user operation to an image state on the worker thread.
//
//   task.set_params(current, operation);
//   dialog.set_task(&task); dialog.show(true, true);
//   if (_historic_image* result = task.get_image()) { manager->push_image(result); task.clear(); }
//
// A result is the task's until clear() (handed on) or release() (thrown
// away); a new run deletes a result still held.

#include <memory>

#include "core/records/operation_ui.h"
#include "task/progress_task.h"

class _historic_image;
class _image_processor;

class _operation_task : public _progress_task {
    Q_OBJECT

public:
    _operation_task();
    ~_operation_task() override;

    // The source is not owned and must stay resident until the run ends. A
    // result `forHistory` is pushed to the undo history as it comes (see
    // _image_processor::process_operation).
    void set_params(_historic_image* source, const _operation_ui& operation, bool forHistory = false);
    // The last run's result, null after a failure or a cancel.
    _historic_image* get_image() const { return m_result; }
    // Forgets the result without deleting it.
    void clear() { m_result = nullptr; }
    // Deletes the result.
    void release();

    void run() override;

private:
    _historic_image* m_result = nullptr;
    _historic_image* m_source = nullptr;
    bool m_forHistory = false;
    std::unique_ptr<_image_processor> m_processor;
    _operation_ui m_operation{_operation_ui::e_operation_type(0)};
};
