#pragma once
// The layout of the add-preset prompt, 250 by 115 pixels: a group box
// "Please type name" holding the name field, then Ok and Cancel.

class QDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;

class Ui_addPresetDialog {
public:
    QGroupBox* groupBox = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* pushButtonOk = nullptr;
    QPushButton* pushButtonCancel = nullptr;

    // Builds the widgets and connects the dialog's on_<object>_<signal> slots.
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
class addPresetDialog : public Ui_addPresetDialog {};
}  // namespace Ui
