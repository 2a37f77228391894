#pragma once
// Test support: a task controller that records the progress reports it gets
// and can stand for a user who stops the work.

#include <mutex>
#include <vector>

#include "vivirovar/task_controller.h"
#include "vivirovar/zorerror.h"

namespace vov_test {

// Records every progress report, in order; reports may come from several
// threads. With cancel_at = n > 0 the n-th report throws brxcancel(), and so
// does every later one unless `once` is set (0: never cancels).
class RecordingController : public vov::_task_controller {
public:
    explicit RecordingController(int cancel_at = 0, bool once = false)
        : m_cancel_at(cancel_at), m_once(once) {}

    void report_progress(float fraction) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        reports.push_back(fraction);
        const int n = static_cast<int>(reports.size());
        if (m_cancel_at > 0 && (m_once ? n == m_cancel_at : n >= m_cancel_at)) vov::brxcancel();
    }

    std::vector<float> reports;

private:
    int m_cancel_at;
    bool m_once;
    std::mutex m_mutex;
};

}  // namespace vov_test
