#include "ui/dialogs/progress_reporter_dialog.h"

#include <QMessageBox>

#include <algorithm>
#include <exception>

#include "core/facade/progress_reporter.h"
#include "task/progress_task.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/dialogs/progress_dialog.h"

_progress_reporter_dialog::_progress_reporter_dialog(QWidget* parent, const QString& label)
    : QThread(parent),
      m_dialog(new progressDialog(label, tr("Cancel"), 0, 99, parent,
                                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                      Qt::CustomizeWindowHint)),
      m_modal(&modalRunner::standard()) {
    connect(m_dialog, &progressDialog::progressDialogCanceled, this,
            &_progress_reporter_dialog::cancel);
    // The last noted progress reaches the bar before the window closes.
    connect(this, &_progress_reporter_dialog::threadFinished, this, &_progress_reporter_dialog::showNoted);
    connect(this, &_progress_reporter_dialog::threadFinished, m_dialog, &progressDialog::close);
    connect(this, &_progress_reporter_dialog::threadFinished, m_dialog, &progressDialog::reset);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    setStackSize(WORKER_STACK_SIZE);
    m_refresh.setInterval(BAR_REFRESH_MS);
    connect(&m_refresh, &QTimer::timeout, this, &_progress_reporter_dialog::showNoted);
}

_progress_reporter_dialog::~_progress_reporter_dialog() {
    wait();
    delete m_dialog;
}

void _progress_reporter_dialog::set_task(_progress_task* task) {
    m_task = task;
    // The dialog is reused for every task: one pair of connections, or each
    // percentage would cross to the GUI thread once per earlier task.
    disconnect(m_progress_connection);
    disconnect(m_complete_connection);
    // The worker only notes its reports, for the window's thread to show; a
    // report made on the window's own thread (work done there outside any
    // task) is shown at once.
    _progress_reporter* reporter = _progress_reporter::get();
    m_progress_connection = connect(
        reporter, qOverload<int>(&_progress_reporter::report_progress), this,
        [this](int percent) {
            if (QThread::currentThread() == thread())
                set_progress(percent);
            else
                m_noted_percent.store(percent, std::memory_order_relaxed);
        },
        Qt::DirectConnection);
    m_complete_connection = connect(
        reporter, &_progress_reporter::task_complete, this,
        [this] {
            if (QThread::currentThread() == thread())
                task_complete();
            else
                m_noted_complete.store(true, std::memory_order_relaxed);
        },
        Qt::DirectConnection);
    if (!m_progress_connection || !m_complete_connection) {
        QMessageBox box(QMessageBox::Information, tr("Not connected SLOT"), tr("Not connected"),
                        QMessageBox::NoButton);
        m_modal->exec(box);
    }
}

void _progress_reporter_dialog::set_label(const QString& label) { m_dialog->setLabelText(label); }

progressDialog* _progress_reporter_dialog::getDialog() { return m_dialog; }

void _progress_reporter_dialog::set_modal_runner(modalRunner& runner) { m_modal = &runner; }

void _progress_reporter_dialog::show(bool determinate, bool cancellable) {
    m_dialog->setDialogWasCanceled(false);
    m_dialog->reset();
    m_dialog->setBusyProgress(!determinate);
    m_dialog->enableCancel(cancellable);
    m_dialog->setValue(m_dialog->minimum());
    m_noted_percent = -1;
    m_noted_complete = false;
    m_refresh.start();
    start(QThread::NormalPriority);
    m_modal->exec(*m_dialog);
    wait();
    m_refresh.stop();
}

void _progress_reporter_dialog::showNoted() {
    const int percent = m_noted_percent.exchange(-1, std::memory_order_relaxed);
    if (percent >= 0) set_progress(percent);
    if (m_noted_complete.exchange(false, std::memory_order_relaxed)) task_complete();
}

void _progress_reporter_dialog::set_progress(int percent) {
    if (!m_dialog) return;
    m_dialog->setValue(std::min(percent, m_dialog->maximum()));
}

void _progress_reporter_dialog::task_complete() {
    if (m_dialog) m_dialog->enableCancel(false);
}

void _progress_reporter_dialog::cancel() {
    if (m_task) m_task->abort();
}

void _progress_reporter_dialog::run() {
    // Without a task the window must still close, or show() would never
    // return.
    if (!m_task) {
        emit threadFinished();
        return;
    }
    m_task->reset();
    // A cancel belongs to the task it was given to: the next task starts
    // with the singleton's abort flag clear as well.
    m_task->clear_abort();
    try {
        m_task->run();
    } catch (const std::exception& e) {
        // A task keeps its own errors; one that escapes it must not end the
        // process from the worker thread, and is the task's error all the same.
        m_task->setError(QString::fromUtf8(e.what()));
    }
    emit threadFinished();
}
