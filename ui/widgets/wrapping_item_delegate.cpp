#include "ui/widgets/wrapping_item_delegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QTextLayout>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

// `text` broken into lines of at most `width` pixels, between words where it
// can and anywhere else where it must; the height of the lines.
qreal layOut(QTextLayout& layout, int width) {
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

}  // namespace

wrappingItemDelegate::wrappingItemDelegate(QTreeView* view) : QStyledItemDelegate(view), m_view(view) {
    // Row heights are kept once measured: a new column width measures them
    // again, once the header has settled.
    connect(view->header(), &QHeaderView::sectionResized, view, [view] { view->doItemsLayout(); },
            Qt::QueuedConnection);
}

wrappingItemDelegate::~wrappingItemDelegate() = default;

QRect wrappingItemDelegate::textRoom(const QStyleOptionViewItem& item, const QRect& cell) const {
    const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, m_view) + 1;
    QRect room = cell.adjusted(margin, 0, -margin, 0);
    if (item.features & QStyleOptionViewItem::HasDecoration)
        room.setLeft(room.left() + item.decorationSize.width() + 2 * margin);
    return room;
}

void wrappingItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QRect room = textRoom(item, item.rect);
    if (item.text.isEmpty() || room.width() <= 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell without its text (background, selection, focus, icon) ...
    QTextLayout layout(item.text, item.font);
    const qreal height = layOut(layout, room.width());
    item.text.clear();
    const QWidget* widget = item.widget;
    (widget ? widget->style() : m_view->style())->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    // ... then the text on its lines.
    qreal top = room.top();
    if (item.displayAlignment & Qt::AlignVCenter) top += std::max<qreal>(0, (room.height() - height) / 2);
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    painter->save();
    painter->setClipRect(item.rect);
    painter->setPen(item.palette.color(
        group, (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(room.left(), top));
    painter->restore();
}

QSize wrappingItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const int width = textRoom(item, QRect(0, 0, m_view->columnWidth(index.column()), 1)).width();
    if (item.text.isEmpty() || width <= 0) return size;
    QTextLayout layout(item.text, item.font);
    const qreal height = layOut(layout, width);
    if (layout.lineCount() <= 1) return size;
    // What the usual size adds around one line stays around the lines.
    const int oneLine = int(std::ceil(layout.lineAt(0).height()));
    size.setHeight(std::max(size.height(), int(std::ceil(height)) + std::max(0, size.height() - oneLine)));
    return size;
}
