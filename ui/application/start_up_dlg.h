#pragma once
// The welcome dialog the main window shows when the editor starts without a
// file: merge a new HDR image, open an existing one, or batch processing.
// Each button closes the dialog and then emits its signal; the check box
// reports whether the dialog should appear at the next start (true while it
// is unchecked).

#include "ui/dialogs/custom_dialog.h"
#include "ui/application/start_up_dlg_form.h"

class StartUpDlg : public CustomDialog, public Ui_StartUpDlg {
    Q_OBJECT
public:
    explicit StartUpDlg(QWidget* parent);

signals:
    void openImage();
    void mergeImage();
    void startUpDlgStateChanged(bool show);
    void batchProcessing();

private slots:
    void on_mergeButton_clicked();
    void on_openButton_clicked();
    void on_batchButton_clicked();
    void on_dontShowDialogCheck_stateChanged(int state);
};
