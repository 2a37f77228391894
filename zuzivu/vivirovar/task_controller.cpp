/*
 * Keeps the tick counter's parent, total, count and lock in a record that the header sees only as
 * a pointer.
 */
#include "vivirovar/task_controller.h"

#include <cstdint>
#include <mutex>

namespace vov {

struct _task_controller_tickable::record {
    _task_controller* parent;
    std::int32_t total;
    std::int32_t count = 0;
    std::mutex mutex;
};

_task_controller_tickable::_task_controller_tickable(_task_controller& parent, int total)
    : record_(std::make_unique<record>()) {
    record_->parent = &parent;
    record_->total = total;
}

_task_controller_tickable::~_task_controller_tickable() = default;

void _task_controller_tickable::tick() {
    std::lock_guard<std::mutex> lock(record_->mutex);
    ++record_->count;
    // With total 4, the ticks report 0.25, 0.5, 0.75 and 1.
    record_->parent->report_progress(float(record_->count) / float(record_->total));
}

}  // namespace vov
