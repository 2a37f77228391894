/*
 * Builds the Presets Manager window by hand: a group box holding a two-column table of presets on
 * the left and a column of seven buttons on the right, then sets all texts. The table shows the
 * operation and preset name, read-only, with whole-row multi-selection and sorting by header
 * click. retranslateUi must follow setupUi, since it writes into the header items and buttons
 * created there.
 */
#include "ui/presets/preset_dialog_form.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>

namespace {

constexpr int kRowHeight = 20;

// Gives each side button its object name and the same 114 by 25 pixel minimum, so the column lines
// up.
QPushButton* button(QDialog* dialog, const char* name) {
    auto* b = new QPushButton(dialog);
    b->setObjectName(name);
    b->setMinimumSize(114, 25);
    return b;
}

}  // namespace

void Ui_presetForm::setupUi(QDialog* dialog) {
    dialog->setObjectName("presetForm");
    dialog->resize(529, 471);
    gridLayout_2 = new QGridLayout(dialog);
    gridLayout_2->setObjectName("gridLayout_2");

    groupBox = new QGroupBox(dialog);
    groupBox->setObjectName("groupBox");
    groupBox->setEnabled(true);
    groupBox->setCheckable(false);
    gridLayout = new QGridLayout(groupBox);
    gridLayout->setObjectName("gridLayout");

    tablePresets = new QTableWidget(groupBox);
    tablePresets->setObjectName("tablePresets");
    tablePresets->setColumnCount(2);
    // The header items must exist before retranslateUi sets their text, because
    // horizontalHeaderItem returns null for a column without one.
    tablePresets->setHorizontalHeaderItem(0, new QTableWidgetItem());
    tablePresets->setHorizontalHeaderItem(1, new QTableWidgetItem());
    tablePresets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tablePresets->setTabKeyNavigation(false);
    tablePresets->setDropIndicatorShown(false);
    tablePresets->setDragDropOverwriteMode(false);
    // With MultiSelection, a click adds a row to the selection or removes it without clearing the
    // others.
    tablePresets->setSelectionMode(QAbstractItemView::MultiSelection);
    tablePresets->setSelectionBehavior(QAbstractItemView::SelectRows);
    tablePresets->setGridStyle(Qt::DotLine);
    tablePresets->setWordWrap(false);
    tablePresets->setCornerButtonEnabled(false);
    QHeaderView* header = tablePresets->horizontalHeader();
    header->setDefaultSectionSize(160);
    header->setCascadingSectionResizes(false);
    // No column is sorted until the user clicks a header: rows come in the
    // list's order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    tablePresets->setSortingEnabled(true);
    QHeaderView* rows = tablePresets->verticalHeader();
    rows->setHighlightSections(false);
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(kRowHeight);
    // Rows stay 20 pixels high, since the fixed mode stops the user from resizing them.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    gridLayout->addWidget(tablePresets, 0, 0);
    // The group box spans grid rows 0 to 9 of column 0, beside the whole button column.
    gridLayout_2->addWidget(groupBox, 0, 0, 10, 1);

    gridLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    pushButtonImport = button(dialog, "pushButtonImport");
    pushButtonExport = button(dialog, "pushButtonExport");
    pushButtonSelectAll = button(dialog, "pushButtonSelectAll");
    pushButtonDeselectAll = button(dialog, "pushButtonDeselectAll");
    pushButtonRemove = button(dialog, "pushButtonRemove");
    pushButtonOk = button(dialog, "pushButtonOk");
    pushButtonCancel = button(dialog, "pushButtonCancel");
    int row = 1;
    for (QPushButton* b : {pushButtonImport, pushButtonExport, pushButtonSelectAll, pushButtonDeselectAll,
                           pushButtonRemove, pushButtonOk, pushButtonCancel})
        gridLayout_2->addWidget(b, row++, 1);
    // Together with the spacer in row 0, this expanding spacer keeps the buttons centred
    // vertically beside the table.
    gridLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 1);

    retranslateUi(dialog);
}

void Ui_presetForm::retranslateUi(QDialog* dialog) {
    // Translates in the "presetForm" context, which matches the dialog's object name.
    const auto tr = [](const char* text) { return QCoreApplication::translate("presetForm", text); };
    dialog->setWindowTitle(tr("Presets Manager"));
    groupBox->setTitle(tr("Presets configuration"));
    tablePresets->horizontalHeaderItem(0)->setText(tr("Operation"));
    tablePresets->horizontalHeaderItem(1)->setText(tr("Preset"));
    pushButtonImport->setText(tr("Import"));
    pushButtonExport->setText(tr("Export"));
    pushButtonSelectAll->setText(tr("Select All"));
    pushButtonDeselectAll->setText(tr("Deselect All"));
    pushButtonRemove->setText(tr("Remove"));
    pushButtonOk->setText(tr("OK"));
    pushButtonCancel->setText(tr("Cancel"));
}
