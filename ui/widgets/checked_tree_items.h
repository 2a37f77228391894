#pragma once
// The checked items below a tree item that stand for something (a file or an
// operation text in their Qt::UserRole data), depth first, as the batch and
// recipe-creation trees hand them on. A child that is not checked hides its
// own children.

#include <QList>

class QTreeWidgetItem;

QList<QTreeWidgetItem*> checkedItemsBelow(const QTreeWidgetItem* item);
