/*
 * Shows the full text of the cell under the mouse as a tooltip when its column is narrower than
 * the column's content needs.
 */
#include "ui/widgets/q_tree_widget_tool_tip.h"

#include <QMouseEvent>
#include <QToolTip>

// Tracking delivers move events without a pressed button.
QTreeWidgetToolTip::QTreeWidgetToolTip(QWidget* parent) : QTreeWidget(parent) { setMouseTracking(true); }

QTreeWidgetToolTip::~QTreeWidgetToolTip() = default;

QString QTreeWidgetToolTip::toolTipAt(const QPoint& pos) const {
    const QTreeWidgetItem* item = itemAt(pos);
    const int column = columnAt(pos.x());
    if (!item || column < 0 || columnWidth(column) >= sizeHintForColumn(column)) return QString();
    return item->text(column);
}

void QTreeWidgetToolTip::mouseMoveEvent(QMouseEvent* event) {
    const QString tip = toolTipAt(event->position().toPoint());
    if (!tip.isEmpty()) {
        QToolTip::showText(event->globalPosition().toPoint(), tip, this);
    } else {
        // Empty text hides any tip still shown from another cell.
        QToolTip::showText(event->globalPosition().toPoint(), QString(), this);
        event->ignore();
    }
    QTreeWidget::mouseMoveEvent(event);
}
