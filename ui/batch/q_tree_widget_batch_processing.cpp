/*
 * Implements dragging image rows between recipe rows. startDrag packs the current item's user-role
 * text with encodePayload under kMimeType. Drag enter accepts only that format, and drag move
 * accepts only over a top-level row. The drop decodes the text and uses insertItem to add a
 * checked copy under the recipe row. Both drag and drop use CopyAction, so the source row is never
 * removed.
 */
#include "ui/batch/q_tree_widget_batch_processing.h"

#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QIODevice>
#include <QMimeData>

const QString QTreeWidgetBatchProcessing::kMimeType = QStringLiteral("recipe/x-zuz-recipe");

QTreeWidgetBatchProcessing::QTreeWidgetBatchProcessing(QWidget* parent) : QTreeWidgetRecipe(parent) {}

QTreeWidgetBatchProcessing::~QTreeWidgetBatchProcessing() = default;

QTreeWidgetItem* QTreeWidgetBatchProcessing::getTopLevelItem(const QPoint& pos) const {
    QTreeWidgetItem* item = itemAt(pos);
    // Only a row without a parent is a recipe. An image row or empty space gives null, so nothing
    // is added there.
    return item && !item->parent() ? item : nullptr;
}

void QTreeWidgetBatchProcessing::insertItem(QTreeWidgetItem* recipe, const QString& text) {
    // The target recipe is checked along with its new image, so the added copy takes part in the
    // batch.
    recipe->setCheckState(0, Qt::Checked);
    auto* image = new QTreeWidgetItem(recipe);  // owned by the recipe row
    image->setText(0, text);
    image->setCheckState(0, Qt::Checked);
    // startDrag reads this user-role text back, so the added copy can itself be dragged on.
    image->setData(0, Qt::UserRole, text);
    image->setIcon(0, QIcon(QStringLiteral(":/icons/res/batch-image.png")));
    image->setFlags(kImageFlags);
}

QByteArray QTreeWidgetBatchProcessing::encodePayload(const QString& text) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << text;
    return bytes;
}

QString QTreeWidgetBatchProcessing::decodePayload(const QByteArray& bytes) {
    // The stream reads with the same default QDataStream settings that encodePayload writes with,
    // so the text round-trips unchanged.
    QDataStream stream(bytes);
    QString text;
    stream >> text;
    return text;
}

void QTreeWidgetBatchProcessing::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(kMimeType))
        event->accept();
    else
        event->ignore();
}

void QTreeWidgetBatchProcessing::dragMoveEvent(QDragMoveEvent* event) {
    // Ignoring the move anywhere but over a recipe row keeps Qt from offering a drop there.
    if (event->mimeData()->hasFormat(kMimeType) && getTopLevelItem(event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QTreeWidgetBatchProcessing::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(kMimeType)) {
        event->ignore();
        return;
    }
    const QString text = decodePayload(event->mimeData()->data(kMimeType));
    // Over anything but a recipe row the drop is still accepted, but it adds nothing.
    if (QTreeWidgetItem* recipe = getTopLevelItem(event->position().toPoint())) insertItem(recipe, text);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QTreeWidgetBatchProcessing::startDrag(Qt::DropActions) {
    const QTreeWidgetItem* item = currentItem();
    // The drag takes the current item, not the selection; with no current item nothing is dragged.
    if (!item) return;
    auto* data = new QMimeData;  // owned by the drag
    data->setData(kMimeType, encodePayload(item->data(0, Qt::UserRole).toString()));
    auto* drag = new QDrag(this);  // deleted by Qt when the drag ends
    drag->setMimeData(data);
    // exec blocks until the drag ends; copy is the only action offered and also the default.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}
