#pragma once
// The modal progress window shown while a worker task runs: a label, a bar
// that shows a percentage or a busy indicator, and a Cancel button that can be
// switched off.
//
// Pressing Cancel is the only way to cancel: the label changes to
// "Canceling...", the button is disabled, the cancelled flag is set and
// progressDialogCanceled() is emitted once. Escape (QProgressDialog's own
// shortcut for canceled(), which is cut off here) and a close request from
// the window system neither cancel nor close the window: the GUI thread waits
// for the worker as soon as the window is gone, with no Cancel left to press.

#include <QCloseEvent>

#include "ui/dialogs/custom_progress_dialog.h"

class QProgressBar;
class QPushButton;

class progressDialog : public CustomProgressDialog {
    Q_OBJECT

public:
    progressDialog(const QString& label, const QString& cancelText, int minimum, int maximum,
                   QWidget* parent, Qt::WindowFlags flags);
    ~progressDialog() override;

    // Busy: an indeterminate bar (range 0..0); otherwise the range given at
    // construction.
    void setBusyProgress(bool busy);
    void enableCancel(bool enable);

    bool dialogWasCanceled() const;
    void setDialogWasCanceled(bool canceled);

public slots:
    // Window-modal again, Cancel enabled, bar shown, QProgressDialog::reset().
    void reset();
    void cancel();

signals:
    void progressDialogCanceled();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* m_cancel_button;
    QProgressBar* m_bar;
    int m_minimum;
    int m_maximum;
    bool m_canceled = false;
};
