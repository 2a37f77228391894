/*
 * Handles the base operation dialog's closing and visibility reports. OK and accept share one path
 * that emits operationOk, sets the Accepted result and closes with m_closingAfterOk raised, so
 * closeEvent skips the cancel query. Every other close, reject included, goes through closeEvent,
 * where a receiver of operationCanceled can keep the dialog open.
 */
#include "ui/operation_base_dlg.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHideEvent>

#include "core/progress_reporter.h"

operationBaseDlg::operationBaseDlg(QWidget* parent, e_operation_type type)
    : CustomDialog(parent), m_type(type) {}

operationBaseDlg::~operationBaseDlg() = default;

void operationBaseDlg::setPreviewStatus(preview_status status) {
    m_status = status;
    // QPointer turns a destroyed preview button into null, so this check skips it.
    if (m_previewButton) m_previewButton->setChecked(status == PREVIEW_RESULT);
}

void operationBaseDlg::show() {
    CustomDialog::show();
    emit operationDlgVisible(true);
}

void operationBaseDlg::on_okButton_clicked() {
    _progress_reporter::get()->reset();
    emit operationOk(currentOperation());
    // Raised only while close() runs, which delivers closeEvent synchronously; it is cleared
    // afterwards, so a later close asks again.
    m_closingAfterOk = true;
    setResult(QDialog::Accepted);
    close();
    m_closingAfterOk = false;
}

void operationBaseDlg::accept() { on_okButton_clicked(); }

void operationBaseDlg::reject() { close(); }

void operationBaseDlg::closeEvent(QCloseEvent* event) {
    if (!m_closingAfterOk) {
        // Starts as true, so with no receiver connected the dialog closes.
        bool accept = true;
        emit operationCanceled(accept);
        if (!accept) {
            event->ignore();
            return;
        }
        setResult(QDialog::Rejected);
    }
    event->accept();
}

void operationBaseDlg::hideEvent(QHideEvent* event) {
    CustomDialog::hideEvent(event);
    // However it went away: closed, accepted or hidden (not minimised).
    if (!event->spontaneous()) emit operationDlgVisible(false);
}

_operation_ui operationBaseDlg::currentOperation() const { return _operation_ui(m_type); }

void operationBaseDlg::clickedPipette(const QPoint&) {}

void operationBaseDlg::uncheckPipette() {}

void operationBaseDlg::setPreviewButton(QAbstractButton* button) {
    m_previewButton = button;
}
