// The check-box trees: how a click propagates check states up and down, how
// checked top-level items are counted, and how an image row is dragged from
// one recipe of the batch tree to another.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/batch/q_tree_widget_batch_processing.h"
#include "ui/recipes/q_tree_widget_recipe.h"

namespace {

QTreeWidgetItem* checkable(QTreeWidgetItem* parent, const QString& text, Qt::CheckState state) {
    auto* item = new QTreeWidgetItem(parent, QStringList(text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(0, state);
    return item;
}

// root -> {a -> {a1, a2}, b}, all unchecked, in a shown tree.
class RecipeTree : public ::testing::Test {
protected:
    void SetUp() override {
        tree.resize(300, 200);
        root = new QTreeWidgetItem(QStringList("root"));
        root->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        root->setCheckState(0, Qt::Unchecked);
        tree.addTopLevelItem(root);
        a = checkable(root, "a", Qt::Unchecked);
        a1 = checkable(a, "a1", Qt::Unchecked);
        a2 = checkable(a, "a2", Qt::Unchecked);
        b = checkable(root, "b", Qt::Unchecked);
        tree.expandAll();
        tree.show();
    }
    // What the view does on a click on an item's box: toggle, then report.
    void clickBox(QTreeWidgetItem* item) {
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        emit tree.itemClicked(item, 0);
    }
    static QString states(std::initializer_list<QTreeWidgetItem*> items) {
        QString out;
        for (auto* item : items) out += QString::number(int(item->checkState(0)));
        return out;
    }

    QTreeWidgetRecipe tree{nullptr};
    QTreeWidgetItem *root, *a, *a1, *a2, *b;
};

TEST_F(RecipeTree, CheckingAChildChecksItsAncestorsOnly) {
    clickBox(a1);
    // root, a, a1, a2, b
    EXPECT_EQ(states({root, a, a1, a2, b}), "22200");
}

TEST_F(RecipeTree, UncheckingTheLastCheckedChildWalksUpward) {
    clickBox(a1);
    clickBox(a2);
    clickBox(a1);  // a2 still checked: a and root stay
    EXPECT_EQ(states({root, a, a1, a2, b}), "22020");
    clickBox(a2);  // the last of a: a goes, then root, which has no checked child left
    EXPECT_EQ(states({root, a, a1, a2, b}), "00000");

    clickBox(a1);
    clickBox(b);
    clickBox(a1);  // a goes, root keeps b
    EXPECT_EQ(states({root, a, a1, a2, b}), "20002");
}

TEST_F(RecipeTree, AParentTakesItsChildrenAlong) {
    clickBox(a);
    EXPECT_EQ(states({root, a, a1, a2, b}), "22220");
    clickBox(a);
    EXPECT_EQ(states({root, a, a1, a2, b}), "00000");
}

TEST_F(RecipeTree, AClickOnTheTextReappliesTheState) {
    a->setCheckState(0, Qt::Checked);  // by code: nothing propagates
    EXPECT_EQ(states({root, a, a1, a2, b}), "02000");
    // A real click in the middle of the row, on the text, not the box.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(a).center());
    EXPECT_EQ(states({root, a, a1, a2, b}), "22220");
}

TEST_F(RecipeTree, APartiallyCheckedItemChangesNothing) {
    a->setCheckState(0, Qt::PartiallyChecked);
    a1->setCheckState(0, Qt::Checked);
    emit tree.itemClicked(a, 0);
    EXPECT_EQ(states({root, a, a1, a2, b}), "01200");
    emit tree.itemClicked(nullptr, 0);
    emit tree.itemClicked(a1, 1);  // another column
    EXPECT_EQ(states({root, a, a1, a2, b}), "01200");
}

TEST(RecipeTreeCount, CountsCheckedTopLevelItemsOnly) {
    QTreeWidgetRecipe tree(nullptr);
    struct Top {
        Qt::CheckState top;
        Qt::CheckState child;
    };
    for (const Top& t : {Top{Qt::Checked, Qt::Checked}, Top{Qt::Unchecked, Qt::Checked},
                         Top{Qt::PartiallyChecked, Qt::Checked}, Top{Qt::Checked, Qt::Unchecked}}) {
        auto* top = new QTreeWidgetItem(QStringList("scene"));
        top->setCheckState(0, t.top);
        tree.addTopLevelItem(top);
        checkable(top, "file", t.child);
    }
    EXPECT_EQ(tree.getCheckedTopLevelItemCount(), 2);
}

// Two recipes, the first holding one image; the view shown so rows have
// places, set up for dragging and dropping as the batch dialog sets it up.
class BatchTree : public ::testing::Test {
protected:
    void SetUp() override {
        tree.resize(300, 300);
        tree.setDragDropMode(QAbstractItemView::DragDrop);
        for (const char* name : {"first", "second"}) {
            auto* recipe = new QTreeWidgetItem(QStringList(name));
            recipe->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
                             Qt::ItemIsDropEnabled);
            recipe->setCheckState(0, Qt::Unchecked);
            recipe->setData(0, Qt::UserRole, QString("/recipes/%1.recipe").arg(name));
            tree.addTopLevelItem(recipe);
        }
        first = tree.topLevelItem(0);
        second = tree.topLevelItem(1);
        tree.insertItem(first, "/pictures/a.jpg");
        tree.expandAll();
        tree.show();
        data.setData(QTreeWidgetBatchProcessing::kMimeType,
                     QTreeWidgetBatchProcessing::encodePayload("/pictures/a.jpg"));
    }
    QPoint centre(QTreeWidgetItem* item) const { return tree.visualItemRect(item).center(); }
    // A drag that enters, moves to pos and is dropped there; the drop event
    // afterwards.
    bool dropAt(const QPoint& pos, Qt::DropAction* action = nullptr) {
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
        QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &drop);
        if (action) *action = drop.dropAction();
        return drop.isAccepted();
    }

    QTreeWidgetBatchProcessing tree{nullptr};
    QTreeWidgetItem *first, *second;
    QMimeData data;
};

TEST_F(BatchTree, OnlyRecipeRowsAreOfferedTheImage) {
    QDragEnterEvent enter(centre(second), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/pictures/b.jpg")});
    QDragEnterEvent foreign(centre(second), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &foreign);
    EXPECT_FALSE(foreign.isAccepted());

    struct Case {
        const char* over;
        QPoint pos;
        bool offered;
    };
    const Case cases[] = {
        {"a recipe row", centre(second), true},
        {"an image row", centre(first->child(0)), false},
        {"empty space", QPoint(10, tree.viewport()->height() - 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        QDragMoveEvent move(c.pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
        EXPECT_EQ(move.isAccepted(), c.offered);
        if (c.offered) { EXPECT_EQ(move.dropAction(), Qt::CopyAction); }
    }
}

TEST_F(BatchTree, ADropAddsACheckedCopyAndKeepsTheSource) {
    Qt::DropAction action = Qt::IgnoreAction;
    EXPECT_TRUE(dropAt(centre(second), &action));
    EXPECT_EQ(action, Qt::CopyAction);

    ASSERT_EQ(second->childCount(), 1);
    const QTreeWidgetItem* copy = second->child(0);
    EXPECT_EQ(copy->text(0), "/pictures/a.jpg");
    EXPECT_EQ(copy->data(0, Qt::UserRole).toString(), "/pictures/a.jpg");
    EXPECT_EQ(copy->checkState(0), Qt::Checked);
    EXPECT_EQ(copy->flags(), QTreeWidgetBatchProcessing::kImageFlags);
    EXPECT_EQ(second->checkState(0), Qt::Checked);
    ASSERT_EQ(first->childCount(), 1);
    EXPECT_EQ(first->child(0)->text(0), "/pictures/a.jpg");

    // Over an image row nothing is added.
    dropAt(centre(first->child(0)));
    EXPECT_EQ(first->childCount(), 1);
    EXPECT_EQ(second->childCount(), 1);
}

TEST(BatchTreePayload, RoundTripsAnyPath) {
    for (const QString& path : {QString(), QString("/a.jpg"), QString::fromUtf8("/снимки/é 1.tif")})
        EXPECT_EQ(QTreeWidgetBatchProcessing::decodePayload(QTreeWidgetBatchProcessing::encodePayload(path)), path);
}

}  // namespace
