#pragma once
// Cells of a tree view that show their whole text, wrapped at the column's
// width: between words where it can, and anywhere inside a word too long
// for the column (a path, a file name), which Qt's own painting would cut
// with an ellipsis instead. Rows grow to the lines they need and follow
// when a column is resized.
//
//   view->setItemDelegate(new wrappingItemDelegate(view));   // owned by the view

#include <QStyledItemDelegate>

class QTreeView;

class wrappingItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit wrappingItemDelegate(QTreeView* view);
    ~wrappingItemDelegate() override;

    // The usual cell with its text drawn on as many lines as it needs.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The usual size, made as tall as the text needs at the column's width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Where the text goes in `cell`, as the style places it: a margin on
    // either side, after the icon.
    QRect textRoom(const QStyleOptionViewItem& item, const QRect& cell) const;

    QTreeView* m_view;
};
