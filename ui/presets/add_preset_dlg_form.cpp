/*
 * Builds the add-preset prompt by hand: a group box holding the name field, above a right-aligned
 * row of Ok and Cancel, then sets the texts and auto-connects the dialog's slots.
 */
#include "ui/presets/add_preset_dlg_form.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void Ui_addPresetDialog::setupUi(QDialog* dialog) {
    dialog->setObjectName("addPresetDialog");
    dialog->resize(250, 115);
    auto* column = new QVBoxLayout(dialog);
    groupBox = new QGroupBox(dialog);
    groupBox->setObjectName("groupBox");
    auto* inside = new QVBoxLayout(groupBox);
    lineEdit = new QLineEdit(groupBox);
    lineEdit->setObjectName("lineEdit");
    inside->addWidget(lineEdit);
    column->addWidget(groupBox);

    auto* row = new QHBoxLayout();
    row->addStretch();
    pushButtonOk = new QPushButton(dialog);
    pushButtonOk->setObjectName("pushButtonOk");
    pushButtonOk->setMinimumSize(75, 25);
    // As the default button, Ok is pressed by Enter in the name field, but only while it is
    // enabled.
    pushButtonOk->setDefault(true);
    row->addWidget(pushButtonOk);
    pushButtonCancel = new QPushButton(dialog);
    pushButtonCancel->setObjectName("pushButtonCancel");
    pushButtonCancel->setMinimumSize(75, 25);
    row->addWidget(pushButtonCancel);
    column->addLayout(row);

    retranslateUi(dialog);
    // Runs last because it matches slots to children by object name, so every name must be set
    // first; "lineEdit" is what reaches on_lineEdit_textChanged.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_addPresetDialog::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QCoreApplication::translate("addPresetDialog", "Add preset"));
    groupBox->setTitle(QCoreApplication::translate("addPresetDialog", "Please type name"));
    pushButtonOk->setText(QCoreApplication::translate("addPresetDialog", "Ok"));
    pushButtonCancel->setText(QCoreApplication::translate("addPresetDialog", "Cancel"));
}
