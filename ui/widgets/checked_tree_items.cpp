/*
 * Children whose column 0 is not checked are skipped with their subtrees; checked ones are
 * collected only with non-empty UserRole text but are searched either way.
 */
#include "ui/widgets/checked_tree_items.h"

#include <QTreeWidgetItem>

QList<QTreeWidgetItem*> checkedItemsBelow(const QTreeWidgetItem* item) {
    QList<QTreeWidgetItem*> checked;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (child->checkState(0) != Qt::Checked) continue;
        if (!child->data(0, Qt::UserRole).toString().isEmpty()) checked << child;
        checked << checkedItemsBelow(child);
    }
    return checked;
}
