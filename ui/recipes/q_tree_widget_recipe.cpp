/*
 * Keeps the check states in column 0 consistent after a click. itemChanged, connected to
 * itemClicked, reads the clicked item's new state and carries it down to every descendant and up
 * through the ancestors. Two file-local helpers do the work: one recurses downward, the other
 * tests for a checked child on the way up.
 */
#include "ui/recipes/q_tree_widget_recipe.h"

namespace {

// Depth-first: each child is set before its own children are visited.
void setDescendants(QTreeWidgetItem* item, Qt::CheckState state) {
    if (!item) return;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        child->setCheckState(0, state);
        setDescendants(child, state);
    }
}

// Only direct children are examined, so a checked grandchild under an unchecked child does not
// count.
bool hasCheckedChild(const QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->checkState(0) == Qt::Checked) return true;
    return false;
}

}  // namespace

QTreeWidgetRecipe::QTreeWidgetRecipe(QWidget* parent) : QTreeWidget(parent) {
    connect(this, &QTreeWidget::itemClicked, this, &QTreeWidgetRecipe::itemChanged);
}

QTreeWidgetRecipe::~QTreeWidgetRecipe() = default;

int QTreeWidgetRecipe::getCheckedTopLevelItemCount() const {
    int count = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->checkState(0) == Qt::Checked) ++count;
    return count;
}

void QTreeWidgetRecipe::checkChildren(QTreeWidgetItem* item) { setDescendants(item, Qt::Checked); }

void QTreeWidgetRecipe::unCheckChildren(QTreeWidgetItem* item) { setDescendants(item, Qt::Unchecked); }

void QTreeWidgetRecipe::checkParent(QTreeWidgetItem* item) {
    for (; item; item = item->parent()) item->setCheckState(0, Qt::Checked);
}

void QTreeWidgetRecipe::unCheckParent(QTreeWidgetItem* item) {
    // For example, when leaf C is unchecked under B under A, and A has another checked child D: B
    // has no checked child left, so it is unchecked, and the walk stops at A because D is still
    // checked.
    for (; item && !hasCheckedChild(item); item = item->parent()) item->setCheckState(0, Qt::Unchecked);
}

void QTreeWidgetRecipe::itemChanged(QTreeWidgetItem* item, int column) {
    if (!item || column != 0) return;
    switch (item->checkState(0)) {
    case Qt::Checked:
        checkParent(item->parent());
        checkChildren(item);
        break;
    case Qt::Unchecked:
        unCheckParent(item->parent());
        unCheckChildren(item);
        break;
    case Qt::PartiallyChecked: break;
    }
}
