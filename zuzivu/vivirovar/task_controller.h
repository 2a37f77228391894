#pragma once
// Progress and cancellation of long operations.
//
// Every long operation takes a _task_controller& and reports its progress as
// a fraction from 0 to 1. Cancellation travels the other way: a controller
// throws _brxerror_cancelled (through brxcancel) out of report_progress once
// the user has asked to stop, and the exception unwinds the operation.
//
// - _task_controller_dummy: accepts everything, reports nowhere.
// - _task_controller_scaled: maps a stage's 0..1 into a slice of its parent.
// - _task_controller_tickable: a thread-safe tick counter for parallel loops;
//   each tick reports count / total to the parent, one report at a time.

#include <memory>

namespace vov {

class _task_controller {
public:
    virtual ~_task_controller() = default;
    virtual void report_progress(float fraction) = 0;
};

class _task_controller_dummy : public _task_controller {
public:
    void report_progress(float) override {}
};

// The controller for work that wants no progress.
inline _task_controller_dummy g_task_controller_dummy;

class _task_controller_scaled : public _task_controller {
public:
    // Reports parent.report_progress(from + (to - from) * p); no clamping.
    _task_controller_scaled(_task_controller& parent, float from, float to)
        : parent_(&parent), from_(from), to_(to) {}
    // The i-th of n equal slices of the parent (n >= 1).
    _task_controller_scaled(_task_controller& parent, int i, int n)
        : parent_(&parent), from_(float(i) / float(n)), to_(float(i + 1) / float(n)) {}

    void report_progress(float p) override { parent_->report_progress(from_ + (to_ - from_) * p); }

private:
    _task_controller* parent_;
    float from_;
    float to_;
};

class _task_controller_tickable {
public:
    _task_controller_tickable(_task_controller& parent, int total);
    ~_task_controller_tickable();
    _task_controller_tickable(const _task_controller_tickable&) = delete;
    _task_controller_tickable& operator=(const _task_controller_tickable&) = delete;

    // Counts one tick and reports count / total to the parent while holding
    // the counter's lock; a throwing report leaves the count increased and the
    // lock free.
    void tick();

private:
    struct record;
    std::unique_ptr<record> record_;
};

}  // namespace vov
