#pragma once
// The layout of the welcome dialog: three big buttons (merge, open, batch)
// with their captions in a group box, and the "do not show again" box below.
// Texts are translated in the context "StartUpDlg".

class QCheckBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class Ui_StartUpDlg {
public:
    QVBoxLayout* verticalLayout_4 = nullptr;
    QGroupBox* groupBox = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QPushButton* mergeButton = nullptr;
    QLabel* label = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QPushButton* openButton = nullptr;
    QLabel* label_2 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QPushButton* batchButton = nullptr;
    QLabel* label_3 = nullptr;
    QCheckBox* dontShowDialogCheck = nullptr;

    // Builds the widgets, sets their texts and connects the dialog's
    // on_<object>_<signal> slots by name.
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
