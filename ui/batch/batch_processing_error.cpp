#include "ui/batch/batch_processing_error.h"

#include "ui/widgets/wrapping_item_delegate.h"
#include "ui_batch_processing_error.h"

batchProcessingError::batchProcessingError(QWidget* parent,
                                           const QList<_batch_processor::errorBatchProcessor>& errors)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::CustomizeWindowHint),
      m_ui(std::make_unique<Ui::batchProcessingError>()) {
    m_ui->setupUi(this);
    // A long path or system message wraps in its row, and its tip shows it
    // whole, at any size of the window.
    m_ui->treeWidget->setItemDelegate(new wrappingItemDelegate(m_ui->treeWidget));
    for (const auto& error : errors) new QTreeWidgetItem(m_ui->treeWidget, {error.file, error.message});
}

batchProcessingError::~batchProcessingError() = default;

void batchProcessingError::setSummary(const QString& text) { m_ui->labelSummary->setText(text); }
