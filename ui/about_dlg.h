#pragma once
// The about box of the Help menu: the program's icon, its name and version
// as QCoreApplication reports them, and a Close button. Run modally by the
// caller.
//
// Children by object name: "iconLabel", "nameLabel", "versionLabel",
// "buttonBox".

#include "ui/custom_dialog.h"

class aboutDlg : public CustomDialog {
    Q_OBJECT
public:
    explicit aboutDlg(QWidget* parent);
    ~aboutDlg() override;
};
