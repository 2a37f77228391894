#include "ui/dialogs/progress_dialog.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QSizePolicy>

progressDialog::progressDialog(const QString& label, const QString& cancelText, int minimum,
                               int maximum, QWidget* parent, Qt::WindowFlags flags)
    : CustomProgressDialog(label, cancelText, minimum, maximum, parent, flags),
      m_cancel_button(new QPushButton(cancelText, this)),
      m_bar(new QProgressBar(this)),
      m_minimum(minimum),
      m_maximum(maximum) {
    setWindowModality(Qt::WindowModal);

    m_bar->setRange(minimum, maximum);
    setCancelButton(m_cancel_button);
    setBar(m_bar);

    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setSizeGripEnabled(true);
    if (auto* grip = findChild<QSizeGrip*>()) grip->setFixedSize(0, 0);

    reset();

    // QProgressDialog reacts to its own canceled() (Escape, close requests);
    // only the Cancel button may cancel a task. Just that reaction goes:
    // others watch this window too (Qt's style sheets drop what they keep
    // about it at its destroyed()).
    disconnect(this, &QProgressDialog::canceled, this, nullptr);
    connect(m_cancel_button, &QPushButton::clicked, this, &progressDialog::cancel);
}

progressDialog::~progressDialog() = default;

void progressDialog::setBusyProgress(bool busy) {
    m_bar->show();
    if (busy) {
        setRange(0, 0);
    } else {
        setMinimum(m_minimum);
        setMaximum(m_maximum);
    }
}

void progressDialog::enableCancel(bool enable) { m_cancel_button->setEnabled(enable); }

bool progressDialog::dialogWasCanceled() const { return m_canceled; }

void progressDialog::setDialogWasCanceled(bool canceled) { m_canceled = canceled; }

void progressDialog::reset() {
    setWindowModality(Qt::WindowModal);
    enableCancel(true);
    m_bar->show();
    QProgressDialog::reset();
}

void progressDialog::cancel() {
    setLabelText(tr("Canceling..."));
    enableCancel(false);
    m_canceled = true;
    emit progressDialogCanceled();
}

void progressDialog::closeEvent(QCloseEvent* event) {
    // The window system's close request; the runner closes the window itself
    // when the task has ended.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    CustomProgressDialog::closeEvent(event);
}
