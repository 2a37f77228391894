#pragma once
// "Create recipe": the operations already applied, as a tree of check boxes,
// from the document's undo list ("Current History") and from the image's
// operations history ("File History", one entry per date). Save As writes
// the checked ones, in tree order, as a recipe file through the recipe menu,
// which makes it current; a recipe operation shows as a "Recipe" row over
// the operations it holds.
//
//   recipeCreateDlg dialog(window, recipes);   // reads the window's histories
//   dialog.exec();
//
// The window answers "getCurrentHistory" and "getOperationsHistory" by name.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

#include "ui/dialogs/custom_dialog.h"
#include "ui/dialogs/query_types.h"

class QTreeWidgetItem;
class _recent_recipe;

namespace Ui {
class createRecipe;
}

class recipeCreateDlg : public CustomDialog {
    Q_OBJECT

public:
    recipeCreateDlg(QWidget* parent, _recent_recipe* recipes);
    ~recipeCreateDlg() override;

    _meta_collection getOperationsHistory() const;
    QStringList getCurrentHistory() const;
    // The operation texts the last Save As collected.
    QVector<QString> getRecipeItems() const { return m_items; }
    // The checked descendants of item that carry an operation, in tree
    // order; an unchecked row hides everything under it.
    QList<QTreeWidgetItem*> getCheckedItems(QTreeWidgetItem* item) const;
    // One operation row under parent; a recipe text becomes a "Recipe" row
    // over its operations.
    void insertItem(QTreeWidgetItem* parent, const QString& text);
    void updateCurrentHistoryList();
    void updateFileHistoryList();

public slots:
    void itemChanged(QTreeWidgetItem* item, int column);
    void on_pushButtonSelectAll_clicked();
    void on_pushButtonDeselectAll_clicked();
    void on_pushButtonSaveAs_clicked();

private:
    QTreeWidgetItem* addGroup(QTreeWidgetItem* parent, const QString& text);
    void checkAll(Qt::CheckState state);

    std::unique_ptr<Ui::createRecipe> m_ui;
    QVector<QString> m_items;
    _recent_recipe* m_recipes;
};
