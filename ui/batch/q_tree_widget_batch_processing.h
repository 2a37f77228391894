#pragma once
// The batch dialog's tree: recipes at top level, the images to process under
// each. Clicks propagate check states as in QTreeWidgetRecipe. An image row
// can be dragged onto another recipe row, which adds a copy of the image
// there (and checks that recipe); the dragged row stays where it was.
//
// The drag carries the image's user-role text as one QString written with
// QDataStream under kMimeType; only recipe rows accept it.

#include "ui/recipes/q_tree_widget_recipe.h"

class QTreeWidgetBatchProcessing : public QTreeWidgetRecipe {
    Q_OBJECT
public:
    static const QString kMimeType;
    // Flags of an image row: selectable, drag source, user-checkable, enabled.
    static constexpr Qt::ItemFlags kImageFlags =
        Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

    explicit QTreeWidgetBatchProcessing(QWidget* parent);
    ~QTreeWidgetBatchProcessing() override;

    // The top-level item at pos (viewport coordinates), else null.
    QTreeWidgetItem* getTopLevelItem(const QPoint& pos) const;
    // Checks recipe and adds the image text under it, checked.
    void insertItem(QTreeWidgetItem* recipe, const QString& text);

    // The drag payload of an image text, and the text back from a payload.
    static QByteArray encodePayload(const QString& text);
    static QString decodePayload(const QByteArray& bytes);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supported) override;
};
