#pragma once
// A tree of check boxes in column 0 whose items keep their relatives
// consistent when the user clicks one: a checked item checks all its
// ancestors and descendants; an unchecked one unchecks its descendants and
// every ancestor that has no other checked child left. A partially checked
// item changes nothing. Only clicks propagate; states set by code or by the
// keyboard stay as they are.
//
// The propagation is connected in the constructor, so it runs before any
// slot a dialog connects to itemClicked later; such a slot sees the states
// after the propagation:
//
//   QTreeWidgetRecipe* tree = ...;
//   connect(tree, &QTreeWidget::itemClicked, this, [&] { ok->setEnabled(tree->getCheckedTopLevelItemCount() > 0); });

#include <QTreeWidget>

class QTreeWidgetRecipe : public QTreeWidget {
    Q_OBJECT
public:
    explicit QTreeWidgetRecipe(QWidget* parent);
    ~QTreeWidgetRecipe() override;

    // Top-level items whose own state is Checked (not partially).
    int getCheckedTopLevelItemCount() const;

    // Every descendant of item, not item itself; a null item does nothing.
    static void checkChildren(QTreeWidgetItem* item);
    static void unCheckChildren(QTreeWidgetItem* item);
    // Checks item and all its ancestors.
    static void checkParent(QTreeWidgetItem* item);
    // Unchecks item and goes on upward, stopping at the first item that
    // still has a checked child.
    static void unCheckParent(QTreeWidgetItem* item);

public slots:
    // The propagation after a click on item.
    void itemChanged(QTreeWidgetItem* item, int column);
};
