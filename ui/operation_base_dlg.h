#pragma once
// The base of every operation dialog: what the main window sees of a dialog
// it hosts. A dialog asks for previews and the final result only through its
// signals; the window answers by setting the preview status.
//
// Preview status: 1 the view shows the source, 2 a new preview is wanted
// (busy), 3 the view shows the computed result. A dialog's own preview
// button, when it has one (setPreviewButton), is checked exactly for 3.
//
// OK (on_okButton_clicked) asks for the dialog's operation and closes the
// dialog; any other way of closing it (the close button, Escape) first asks
// operationCanceled, whose receiver may keep the dialog open. The dialog
// reports its visibility with operationDlgVisible: true when shown, false
// once closed.

#include <QPointer>

#include "core/operation_ui.h"
#include "ui/custom_dialog.h"
#include "ui/gl_scene.h"

class QAbstractButton;

class operationBaseDlg : public CustomDialog {
    Q_OBJECT

public:
    enum preview_status { PREVIEW_SOURCE = 1, PREVIEW_BUSY = 2, PREVIEW_RESULT = 3 };
    using e_operation_type = _operation_ui::e_operation_type;

    operationBaseDlg(QWidget* parent, e_operation_type type);
    ~operationBaseDlg() override;

    e_operation_type getType() const { return m_type; }
    preview_status getPreviewStatus() const { return m_status; }
    bool isPreviewed() const { return m_status == PREVIEW_RESULT; }
    void setPreviewStatus(preview_status status);

    // Shows the dialog and reports it visible.
    virtual void show();
    // p in image pixels, from one of the dialog's pipettes.
    virtual void clickedPipette(const QPoint& p);
    // Releases the dialog's own pipette button.
    virtual void uncheckPipette();

public slots:
    // Resets the process-wide progress reporter, asks for the operation and
    // closes the dialog.
    void on_okButton_clicked();
    // The dialog's default button (Enter) is OK.
    void accept() override;
    // Closes the dialog the way its close button does (Escape).
    void reject() override;

signals:
    void operationPreview(const _operation_ui& op, const operationBaseDlg::preview_status& status);
    void operationOk(const _operation_ui& op);
    // The receiver may set accept to false to keep the dialog open.
    void operationCanceled(bool& accept);
    void setCurrentPipetteTool(enumToolType tool, bool on);
    void operationDlgVisible(bool visible);
    void changeDisplayBrightness(float ev);

protected:
    void setPreviewButton(QAbstractButton* button);
    // The operation the dialog's current settings describe; the base has
    // none (no steps).
    virtual _operation_ui currentOperation() const;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    e_operation_type m_type;
    preview_status m_status = PREVIEW_SOURCE;
    QPointer<QAbstractButton> m_previewButton;
    bool m_closingAfterOk = false;
};
