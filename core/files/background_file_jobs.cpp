/*
 * Runs queued file jobs one by one on a single thread that the constructor starts. add() appends
 * under m_mutex and wakes that thread, flush() waits until the queue is empty and no job is
 * running, and the destructor lets the thread drain the queue before joining it.
 */
#include "core/files/background_file_jobs.h"

#include <unistd.h>

#include <utility>

#include "core/files/file_replacement.h"

_background_file_jobs& _background_file_jobs::instance() {
    static _background_file_jobs jobs;
    return jobs;
}

_background_file_jobs::_background_file_jobs() : m_thread([this] { run(); }) {}

_background_file_jobs::~_background_file_jobs() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void _background_file_jobs::replace(const QString& path, QByteArray bytes) {
    add([path, bytes = std::move(bytes)] { replace_file(path, bytes); });
}

void _background_file_jobs::close(int fd) {
    add([fd] { ::close(fd); });
}

void _background_file_jobs::flush() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void _background_file_jobs::add(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void _background_file_jobs::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty()) return;  // stopping, every job done
        std::function<void()> job = std::move(m_queue.front());
        m_queue.pop_front();
        // Marked busy because the job has already left the queue; without this, flush() could
        // return while the job still runs.
        m_busy = true;
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A job's failure is its own (see replace()); the thread goes on.
        }
        // Destroying the job here frees the path and bytes it captured before the next job starts.
        job = nullptr;  // what it holds goes before the next one starts
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
