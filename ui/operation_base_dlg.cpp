#include "ui/operation_base_dlg.h"

#include <QAbstractButton>

operationBaseDlg::operationBaseDlg(QWidget* parent, e_operation_type type)
    : CustomDialog(parent), m_type(type) {}

operationBaseDlg::~operationBaseDlg() = default;

void operationBaseDlg::setPreviewStatus(preview_status status) {
    m_status = status;
    if (m_previewButton) m_previewButton->setChecked(status == PREVIEW_RESULT);
}

void operationBaseDlg::show() {
    CustomDialog::show();
}

void operationBaseDlg::clickedPipette(const QPoint&) {}

void operationBaseDlg::uncheckPipette() {}

void operationBaseDlg::setPreviewButton(QAbstractButton* button) {
    m_previewButton = button;
}
