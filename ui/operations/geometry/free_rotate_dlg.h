#pragma once
// The Free Rotate dialog: the user draws a line on the image with the view's
// free-rotate tool and chooses whether the line is to become horizontal,
// vertical or whichever is nearer; the tool sends the angle, OK rotates by
// it. No preview and no presets.
//
// The form (free_rotate_form.ui) is set up on a child widget, and its radio
// buttons are connected here one by one: Qt's connect-by-name on the dialog
// itself would bind the base's on_okButton_clicked, on_cancelButton_clicked
// and on_previewButton_clicked a second time to the base's buttons, and one
// click on OK would commit twice.
//
// An angle that is not a finite number (a line without direction) is not
// taken: the dialog keeps the last finite one.

#include "ui/operations/geometry/free_rotate_operation.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui/view/tools/tool_free_rotate.h"
#include "ui_free_rotate_form.h"

class freeRotateDlg : public operationBaseDlg, public freeRotateOperation, public Ui::freeRotateForm {
    Q_OBJECT

public:
    explicit freeRotateDlg(QWidget* parent);
    ~freeRotateDlg() override;

    // Always false: the line's angle is whatever the tool sent.
    bool isDefault() const override;
    _operation_ui _get_operations() override;

    enumFreeRotateMode rotateMode() const { return m_rotateMode; }
    float angle() const { return m_angle; }
    using operationBaseDlg::cancelButton;
    using operationBaseDlg::okButton;

public slots:
    void changingRotateAngle(float angle);
    void on_radioAutomatic_toggled(bool checked);
    void on_radioHorizontal_toggled(bool checked);
    void on_radioVertical_toggled(bool checked);
    void clickedOkButton();

signals:
    void changedRotateMode(enumFreeRotateMode mode);

private:
    void chooseMode(bool checked, enumFreeRotateMode mode);

    enumFreeRotateMode m_rotateMode = freeRotateAutomatic;
};
