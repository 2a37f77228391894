/*
 * Builds the welcome dialog from its form and turns its controls into signals; each button closes
 * the dialog before it emits its request.
 */
#include "ui/application/start_up_dlg.h"

#include <QCheckBox>
#include <QLabel>

#include "ui/application/editor_art.h"

StartUpDlg::StartUpDlg(QWidget* parent) : CustomDialog(parent) {
    initEditorArt();
    setupUi(this);
    for (QWidget* small : {static_cast<QWidget*>(label), static_cast<QWidget*>(label_2),
                           static_cast<QWidget*>(label_3), static_cast<QWidget*>(dontShowDialogCheck)})
        small->setAttribute(Qt::WA_MacSmallSize);
    // Fixes the dialog at the size setupUi left it at.
    setFixedSize(size());
}

void StartUpDlg::on_mergeButton_clicked() {
    close();
    emit mergeImage();
}

void StartUpDlg::on_openButton_clicked() {
    close();
    emit openImage();
}

void StartUpDlg::on_batchButton_clicked() {
    close();
    emit batchProcessing();
}

void StartUpDlg::on_dontShowDialogCheck_stateChanged(int state) {
    // Only Qt::Unchecked (0) means show it again; Checked (2) sends false.
    emit startUpDlgStateChanged(state == 0);
}
