#pragma once
// The editor's progress and cancellation hub.
//
// Library routines report the finished fraction of their work through the
// vov::_task_controller interface; _progress_reporter turns those fractions
// into whole percentages of the whole run and emits them as Qt signals. A run
// may be split into several equal shares (set_task_count), one per library
// call, so the percentage rises once across all of them.
//
// One process-wide instance, the singleton (get()), is the controller the
// editor hands to the library. Cancelling sets its abort flag; the next report
// then throws the library's cancellation error, which unwinds the library
// call. The flags are atomic: the GUI thread sets them while the worker
// thread reads them.
//
// Work that runs several library calls side by side (the files of a batch)
// cannot say which one share is current; it adds the shares it has finished
// instead, from any thread:
//
//   reporter->add_finished_shares(0.25);   // a quarter of one share more

#include <QObject>

#include <atomic>
#include <mutex>

#include "vivirovar/task_controller.h"

class _progress_reporter : public QObject, public vov::_task_controller {
    Q_OBJECT

public:
    _progress_reporter();
    ~_progress_reporter() override;

    // The singleton, created on first use (once, when several threads ask
    // at once); it lives until release().
    static _progress_reporter* get();
    // Deletes the singleton; a later get() makes a fresh one. Only while no
    // other thread uses it.
    static void release();
    // Makes the singleton emit task_complete().
    static void report_task_complete();

    // Abort flag off, one share, all percentages 0.
    void reset();
    // The number of equal shares of a run; false (and no change) below 1.
    bool set_task_count(int n);
    void add_task();
    int get_count_tasks() const;

    // Asks the running work to stop: sets this object's and the singleton's
    // abort flags.
    void abort();
    bool is_aborted() const;
    // Clears the abort flags of this object and of the singleton, so that a
    // cancel of an earlier task does not reach the next one.
    void clear_abort();

    // The finished fraction (0..1) of the current share. Throws the library's
    // cancellation error once aborted. One thread at a time.
    void report_progress(float fraction) override;
    // Adds `shares` finished shares (a part of one allowed) to the run; the
    // whole never passes the task count. Safe from several threads at once,
    // the percentages emitted rising in order. Throws the library's
    // cancellation error once aborted.
    void add_finished_shares(double shares);

signals:
    void report_progress(int percent);
    void task_complete();

private:
    static std::atomic<_progress_reporter*> m_this;

    std::atomic<bool> m_abort{false};
    float m_last_fraction = 0.0f;
    int m_task_count = 1;
    int m_last_percent = 0;
    float m_current_percent = 0.0f;
    float m_accumulated_percent = 0.0f;
    // Guards the sum of add_finished_shares and the emission it leads to.
    std::mutex m_shares_mutex;
    double m_finished_shares = 0.0;
};
