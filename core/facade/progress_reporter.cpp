/*
 * Turns library progress reports into rising whole percentages, emitted as Qt signals, and holds
 * the abort flag that stops library work. report_progress follows one of m_task_count equal shares
 * at a time by its fraction, while add_finished_shares sums finished shares from several threads
 * under m_shares_mutex. Both raise m_last_percent, so only a percentage above the last one is
 * emitted.
 */
#include "core/facade/progress_reporter.h"

#include <algorithm>

#include "vivirovar/zorerror.h"

std::atomic<_progress_reporter*> _progress_reporter::m_this{nullptr};

namespace {

// Held while the singleton is made or destroyed.
std::mutex g_singleton_mutex;

}  // namespace

_progress_reporter::_progress_reporter() = default;

_progress_reporter::~_progress_reporter() = default;

_progress_reporter* _progress_reporter::get() {
    // The fast path takes no lock; the acquire load pairs with the release store below, so the
    // caller sees the object fully built.
    if (_progress_reporter* made = m_this.load(std::memory_order_acquire)) return made;
    const std::lock_guard<std::mutex> hold(g_singleton_mutex);
    _progress_reporter* made = m_this.load(std::memory_order_relaxed);
    if (!made) {
        made = new _progress_reporter;
        m_this.store(made, std::memory_order_release);
    }
    return made;
}

void _progress_reporter::release() {
    const std::lock_guard<std::mutex> hold(g_singleton_mutex);
    // exchange clears and returns the pointer in one step, so a given instance is deleted once.
    delete m_this.exchange(nullptr, std::memory_order_acq_rel);
}

void _progress_reporter::report_task_complete() { emit get()->task_complete(); }

void _progress_reporter::reset() {
    m_abort = false;
    m_task_count = 1;
    m_last_fraction = 0.0f;
    m_current_percent = 0.0f;
    m_accumulated_percent = 0.0f;
    m_last_percent = 0;
    const std::lock_guard<std::mutex> hold(m_shares_mutex);
    m_finished_shares = 0.0;
}

bool _progress_reporter::set_task_count(int n) {
    if (n < 1) return false;
    m_task_count = n;
    return true;
}

void _progress_reporter::add_task() { ++m_task_count; }

int _progress_reporter::get_count_tasks() const { return m_task_count; }

void _progress_reporter::abort() {
    m_abort = true;
    get()->m_abort = true;
}

bool _progress_reporter::is_aborted() const { return m_abort; }

void _progress_reporter::clear_abort() {
    m_abort = false;
    get()->m_abort = false;
}

void _progress_reporter::report_progress(float fraction) {
    if (m_abort) vov::brxcancel();

    // A share that ended at exactly 1 is complete: its part joins the sum
    // before the next share starts counting.
    if (m_last_fraction == 1.0f) m_accumulated_percent += m_current_percent;
    m_last_fraction = fraction;
    // With 4 shares, fraction 0.5 gives 12.5; after a share ended at 1.0, its 25 joins the sum, so
    // the next 0.5 gives 37.
    m_current_percent = fraction * 100.0f / float(m_task_count);

    // 99.995 and above count as 100.
    const int percent = int(double(m_current_percent + m_accumulated_percent) + 0.01);
    if (percent > m_last_percent) {
        m_last_percent = percent;
        emit report_progress(percent);
    }
    if (percent == 100) emit task_complete();
}

void _progress_reporter::add_finished_shares(double shares) {
    if (m_abort) vov::brxcancel();
    const std::lock_guard<std::mutex> hold(m_shares_mutex);
    // Negative input counts as 0 and the sum stops at the task count: with 4 shares, 3.9 plus 0.25
    // gives 4, which is 100.
    m_finished_shares = std::min(m_finished_shares + std::max(shares, 0.0), double(m_task_count));
    // 99.995 and above count as 100, as for report_progress.
    const int percent = int(m_finished_shares * 100.0 / double(m_task_count) + 0.01);
    if (percent > m_last_percent) {
        m_last_percent = percent;
        emit report_progress(percent);
        if (percent == 100) emit task_complete();
    }
}
