#pragma once
// File work done on a thread of its own, one job after another in the order
// given, so that the window's thread does not wait for the disk:
//
//   auto& jobs = _background_file_jobs::instance();
//   jobs.replace(path, bytes);   // returns at once
//   jobs.close(fd);              // the descriptor is closed behind the caller
//   jobs.flush();                // every job given so far is done
//
// A replacement is replace_file() (file_replacement.h): one that fails
// leaves the old file as it was and is not reported. Whoever reads or writes the replaced files on the calling side
// flushes first, and so sees every replacement given before. Closing the
// last descriptor of a large deleted file frees its blocks, which takes the
// file system tens of milliseconds. Jobs still waiting when the process ends
// are done before it ends.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QString>

class _background_file_jobs {
public:
    // The process's jobs.
    static _background_file_jobs& instance();

    ~_background_file_jobs();
    _background_file_jobs(const _background_file_jobs&) = delete;
    _background_file_jobs& operator=(const _background_file_jobs&) = delete;

    // Replaces the file at path with bytes.
    void replace(const QString& path, QByteArray bytes);
    // Closes a descriptor the caller hands over.
    void close(int fd);
    // Returns once every job given so far is done.
    void flush();

private:
    _background_file_jobs();
    void add(std::function<void()> job);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;  // a job taken from the queue is under way
    bool m_stopping = false;
    std::thread m_thread;  // last: it starts once the rest is made
};
