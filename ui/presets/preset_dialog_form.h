#pragma once
// The layout of the presets manager, 529 by 471 pixels: the group box
// "Presets configuration" holding the presets table on the left, the
// buttons Import, Export, Select All, Deselect All, Remove, OK and Cancel
// in a column on the right between two spacers.

class QDialog;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QTableWidget;

class Ui_presetForm {
public:
    QGridLayout* gridLayout_2 = nullptr;
    QGroupBox* groupBox = nullptr;
    QGridLayout* gridLayout = nullptr;
    QTableWidget* tablePresets = nullptr;
    QPushButton* pushButtonImport = nullptr;
    QPushButton* pushButtonExport = nullptr;
    QPushButton* pushButtonSelectAll = nullptr;
    QPushButton* pushButtonDeselectAll = nullptr;
    QPushButton* pushButtonRemove = nullptr;
    QPushButton* pushButtonOk = nullptr;
    QPushButton* pushButtonCancel = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
class presetForm : public Ui_presetForm {};
}  // namespace Ui
