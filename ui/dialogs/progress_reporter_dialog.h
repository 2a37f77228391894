#pragma once
// Runs one worker task on a thread of its own while the GUI thread sits in
// the modal progress window.
//
// Use, on the GUI thread: set_task(task), set_label(text), then
// show(determinate, cancellable), which returns once the task has ended. The
// worker never waits for the window: it only notes the singleton reporter's
// latest percentage and its completion, and the window's thread shows them
// at most every BAR_REFRESH_MS while the task runs, and once more when it
// has ended, so the bar reaches the percentage last reported. Cancel aborts
// the task; its next progress report then unwinds the library call.
// Afterwards the owner reads the task's error and
// _progress_reporter::get()->is_aborted().
//
// The worker thread has a 32 MiB stack: the library's recursive and
// stack-hungry routines run on it.

#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "core/facade/worker_stack.h"

class QWidget;
class _progress_task;
class modalRunner;
class progressDialog;

class _progress_reporter_dialog : public QThread {
    Q_OBJECT

public:
    static constexpr unsigned WORKER_STACK_SIZE = kWorkerStackSize;
    // How often the bar takes the worker's progress while a task runs.
    static constexpr int BAR_REFRESH_MS = 30;

    _progress_reporter_dialog(QWidget* parent, const QString& label);
    // Waits for the worker thread, then deletes the window.
    ~_progress_reporter_dialog() override;

    void set_task(_progress_task* task);
    void set_label(const QString& label);
    progressDialog* getDialog();

    // Runs the task; determinate false shows a busy bar, cancellable enables
    // Cancel. Without a task the window closes at once.
    void show(bool determinate, bool cancellable);

    // The seam that runs the window and message boxes modally (tests).
    void set_modal_runner(modalRunner& runner);

public slots:
    void set_progress(int percent);
    void task_complete();
    void cancel();

signals:
    void threadFinished();

protected:
    void run() override;

private:
    // Shows what the worker noted since the last call.
    void showNoted();

    _progress_task* m_task = nullptr;
    // A child of the parent widget as well: it may go with the parent first.
    QPointer<progressDialog> m_dialog;
    modalRunner* m_modal;
    QMetaObject::Connection m_progress_connection;
    QMetaObject::Connection m_complete_connection;
    // Noted by the worker, taken by the window's thread: the latest
    // percentage (-1 when none is new) and whether the task completed.
    std::atomic<int> m_noted_percent{-1};
    std::atomic<bool> m_noted_complete{false};
    QTimer m_refresh;
};
