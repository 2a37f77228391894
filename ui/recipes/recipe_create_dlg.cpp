/*
 * Builds the Create recipe dialog's tree of check boxes from two histories that it asks of the
 * parent widget by meta-call name, then collects the checked operations on Save As and passes them
 * to the recipe menu to write. The constructor adds the "Current History" group first and the
 * "File History" group second. insertItem turns a recipe text into a "Recipe" group over its
 * slash-separated operations. Only operation rows carry their text under Qt::UserRole, so Save As
 * keeps operations and skips group rows. itemChanged enables Save As after each click or bulk
 * change.
 */
#include "ui/recipes/recipe_create_dlg.h"

#include <exception>
#include <memory>

#include "ui/widgets/checked_tree_items.h"
#include "ui/recipes/recent_recipe.h"
#include "ui_recipe_create_dlg.h"
#include "vivirovar/meta/meta_adapter_history.h"

recipeCreateDlg::recipeCreateDlg(QWidget* parent, _recent_recipe* recipes)
    : CustomDialog(parent), m_ui(std::make_unique<Ui::createRecipe>()), m_recipes(recipes) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    m_ui->setupUi(this);
    // Each list adds no group when its history is empty, so the tree can start with no rows and
    // Save As stays as the form left it.
    updateCurrentHistoryList();
    updateFileHistoryList();
    // After the tree's own propagation, which it connected when it was made.
    connect(m_ui->treeWidget, &QTreeWidget::itemClicked, this, &recipeCreateDlg::itemChanged);
}

recipeCreateDlg::~recipeCreateDlg() = default;

// With no parent, or a parent that has no invokable getOperationsHistory, invokeMethod fails and
// the default empty collection is returned; DirectConnection fills history before the call
// returns.
_meta_collection recipeCreateDlg::getOperationsHistory() const {
    _meta_collection history;
    if (parent())
        QMetaObject::invokeMethod(parent(), "getOperationsHistory", Qt::DirectConnection,
                                  Q_RETURN_ARG(_meta_collection, history));
    return history;
}

QStringList recipeCreateDlg::getCurrentHistory() const {
    QStringList history;
    if (parent())
        QMetaObject::invokeMethod(parent(), "getCurrentHistory", Qt::DirectConnection,
                                  Q_RETURN_ARG(QStringList, history));
    return history;
}

// A group row is checked and expanded but has no UserRole data, so Save As never writes its label.
QTreeWidgetItem* recipeCreateDlg::addGroup(QTreeWidgetItem* parent, const QString& text) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_ui->treeWidget);  // owned by the tree
    item->setText(0, text);
    item->setCheckState(0, Qt::Checked);
    item->setExpanded(true);
    return item;
}

void recipeCreateDlg::insertItem(QTreeWidgetItem* parent, const QString& text) {
    // The UserRole copy of the text, not the shown text, is what Save As collects.
    const auto addOperation = [](QTreeWidgetItem* under, const QString& operation) {
        auto* item = new QTreeWidgetItem(under);  // owned by its parent row
        item->setText(0, operation);
        item->setData(0, Qt::UserRole, operation);
        item->setCheckState(0, Qt::Checked);
    };
    if (!text.startsWith(QLatin1String("Recipe"))) {
        addOperation(parent, text);
        return;
    }
    QTreeWidgetItem* recipe = addGroup(parent, QStringLiteral("Recipe"));
    // "Recipe(Sharpen/Blur)" has '(' at 6 and ')' at 19, so inner is mid(7, 12) = "Sharpen/Blur",
    // giving rows "Sharpen" and "Blur"; the parts are not trimmed one by one. Without a matching
    // pair, inner is empty, and splitting it yields one empty part whose row Save As skips.
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    const QString inner = open >= 0 && close > open ? text.mid(open + 1, close - open - 1).trimmed() : QString();
    for (const QString& part : inner.split('/')) addOperation(recipe, part);
    recipe->setExpanded(true);
}

void recipeCreateDlg::updateCurrentHistoryList() {
    const QStringList history = getCurrentHistory();
    if (history.isEmpty()) return;
    QTreeWidgetItem* current = addGroup(nullptr, QStringLiteral("Current History"));
    for (const QString& text : history) insertItem(current, text);
    current->setExpanded(true);
}

void recipeCreateDlg::updateFileHistoryList() {
    const _meta_collection history = getOperationsHistory();
    if (history.empty()) return;
    QTreeWidgetItem* file = addGroup(nullptr, QStringLiteral("File History"));
    // A tag that cannot be read as a history record throws and is passed over; the other tags are
    // still listed.
    for (const auto& [name, tag] : history) {
        try {
            const vov::image::_history_op record = vov::image::_meta_tag_read_history::get(tag);
            // A record with no operations adds no dated entry.
            if (record.get_operations().empty()) continue;
            QTreeWidgetItem* entry = addGroup(file, QString::fromStdWString(record.get_datetime()));
            for (const std::wstring& text : record.get_operations()) insertItem(entry, QString::fromStdWString(text));
            entry->setExpanded(true);
        } catch (const std::exception&) {
            // A tag that is no readable history record has nothing to offer.
        }
    }
    file->setExpanded(true);
}

QList<QTreeWidgetItem*> recipeCreateDlg::getCheckedItems(QTreeWidgetItem* item) const {
    return checkedItemsBelow(item);
}

void recipeCreateDlg::itemChanged(QTreeWidgetItem*, int) {
    // Save As is usable only while at least one top-level group is checked.
    m_ui->pushButtonSaveAs->setEnabled(m_ui->treeWidget->getCheckedTopLevelItemCount() > 0);
}

// Setting check states in code emits no itemClicked, so Save As is updated by a direct itemChanged
// call at the end.
void recipeCreateDlg::checkAll(Qt::CheckState state) {
    for (int i = 0; i < m_ui->treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_ui->treeWidget->topLevelItem(i);
        item->setCheckState(0, state);
        if (state == Qt::Checked)
            QTreeWidgetRecipe::checkChildren(item);
        else
            QTreeWidgetRecipe::unCheckChildren(item);
    }
    itemChanged(nullptr, 0);
}

void recipeCreateDlg::on_pushButtonSelectAll_clicked() { checkAll(Qt::Checked); }

void recipeCreateDlg::on_pushButtonDeselectAll_clicked() { checkAll(Qt::Unchecked); }

void recipeCreateDlg::on_pushButtonSaveAs_clicked() {
    // Cleared first so that a second Save As does not append to the texts of the first.
    m_items.clear();
    for (int i = 0; i < m_ui->treeWidget->topLevelItemCount(); ++i)
        for (const QTreeWidgetItem* item : getCheckedItems(m_ui->treeWidget->topLevelItem(i))) {
            const QString text = item->data(0, Qt::UserRole).toString();
            // Rows with empty data, group rows and the empty part of a recipe text without
            // parentheses, are dropped.
            if (!text.isEmpty()) m_items << text;
        }
    // Stays open when the file dialog was cancelled or the file not written.
    if (m_recipes && m_recipes->writeRecipe(m_items)) accept();
}
