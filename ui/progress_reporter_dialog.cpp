#include "ui/progress_reporter_dialog.h"

#include <QMessageBox>

#include <algorithm>
#include <exception>

#include "core/progress_reporter.h"
#include "task/progress_task.h"
#include "ui/modal_runner.h"
#include "ui/progress_dialog.h"

_progress_reporter_dialog::_progress_reporter_dialog(QWidget* parent, const QString& label)
    : QThread(parent),
      m_dialog(new progressDialog(label, tr("Cancel"), 0, 99, parent,
                                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                      Qt::CustomizeWindowHint)),
      m_modal(&modalRunner::standard()) {
    connect(m_dialog, &progressDialog::progressDialogCanceled, this,
            &_progress_reporter_dialog::cancel);
    connect(this, &_progress_reporter_dialog::threadFinished, m_dialog, &progressDialog::close);
    connect(this, &_progress_reporter_dialog::threadFinished, m_dialog, &progressDialog::reset);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    setStackSize(WORKER_STACK_SIZE);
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
    // The worker waits while the window takes each report; a report made on
    // the window's own thread (work done there outside any task) is taken at
    // once, where a blocking hand-over would wait for itself for ever.
    _progress_reporter* reporter = _progress_reporter::get();
    m_progress_connection =
        connect(reporter, qOverload<int>(&_progress_reporter::report_progress), this,
                [this](int percent) { onWindowThread([this, percent] { set_progress(percent); }); },
                Qt::DirectConnection);
    m_complete_connection = connect(
        reporter, &_progress_reporter::task_complete, this,
        [this] { onWindowThread([this] { task_complete(); }); }, Qt::DirectConnection);
    if (!m_progress_connection || !m_complete_connection) {
        QMessageBox box(QMessageBox::Information, tr("Not connected SLOT"), tr("Not connected"),
                        QMessageBox::NoButton);
        m_modal->exec(box);
    }
}

template <class Call>
void _progress_reporter_dialog::onWindowThread(Call call) {
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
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
    start(QThread::NormalPriority);
    m_modal->exec(*m_dialog);
    wait();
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
