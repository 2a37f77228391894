/*
 * Builds the failure report. A two-column list gets one flat row per error record, in the order
 * given, and a Close button is stacked under it in a vertical layout. The file column fits its
 * contents up to a cap, and the message column stretches over the rest.
 */
#include "ui/batch_processing_error.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

batchProcessingError::batchProcessingError(QWidget* parent,
                                           const QList<_batch_processor::errorBatchProcessor>& errors)
    : CustomDialog(parent) {
    setObjectName("batchProcessingError");
    setWindowTitle(tr("Batch processing report"));
    setModal(true);
    resize(640, 320);

    auto* list = new QTreeWidget(this);
    list->setObjectName("errorList");
    list->setColumnCount(2);
    list->setHeaderLabels({tr("File"), tr("Message")});
    // No root decoration: the rows are flat, so no space is kept for expand markers.
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setWordWrap(true);
    for (const auto& error : errors) {
        auto* row = new QTreeWidgetItem(list, {error.file, error.message});
        // Long paths are cut in the column; the tip shows them whole.
        row->setToolTip(0, error.file);
        row->setToolTip(1, error.message);
    }
    list->header()->setStretchLastSection(true);
    list->resizeColumnToContents(0);
    // Caps the file column: contents 500 pixels wide give 320, while 180 wide stays 180.
    list->setColumnWidth(0, qMin(list->columnWidth(0), 320));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName("buttonBox");
    // Close has the reject role, so closing the report ends it as Rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
}

batchProcessingError::~batchProcessingError() = default;
