/*
 * Runs the batch dialog over a tree whose top rows are recipes and whose child rows are images,
 * each row keeping its file path under Qt::UserRole. The form's button slots are connected by name
 * in setupUi, and row clicks recount the ticked images to enable Execute. Execute stores the
 * output folder and save parameters and accepts; getBatchItems then joins them with the ticked
 * rows into jobs.
 */
#include "ui/batch/batch_processing_dlg.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "core/files/supported_file_formats.h"
#include "ui/batch/batch_processing_options.h"
#include "ui/widgets/checked_tree_items.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/files/image_search.h"
#include "ui/window/main_window_prompts.h"
#include "ui/dialogs/modal_runner.h"
#include "ui_batch_processing_dlg.h"

namespace {

// The last folder images were added from; only Add Images reads and writes it.
const QString kImagesFolderKey = QStringLiteral("Settings/BatchProcessingImagesFolder");
const QString kRecipeIcon = QStringLiteral(":/icons/res/popup_menu/recipe.png");

// Flags of a recipe row: selectable, a drop target, user-checkable, enabled.
constexpr Qt::ItemFlags kRecipeFlags =
    Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

}  // namespace

batchProcessingDlg::batchProcessingDlg(QWidget* parent, const QStringList& recipes)
    : CustomDialog(parent), m_ui(std::make_unique<Ui::batchProcessingDlg>()), m_modal(&modalRunner::standard()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    m_ui->setupUi(this);
    fillRecipe(recipes);
    // After the tree's own propagation, which it connected when it was made.
    connect(m_ui->treeWidget, &QTreeWidget::itemClicked, this, &batchProcessingDlg::itemChanged);
    updateExecute();
}

batchProcessingDlg::~batchProcessingDlg() = default;

void batchProcessingDlg::fillRecipe(const QStringList& recipes) {
    for (const QString& path : recipes) {
        auto* recipe = new QTreeWidgetItem(m_ui->treeWidget);  // owned by the tree
        // baseName stops at the first dot, so /r/sky.night.rcp shows as sky.
        recipe->setText(0, QFileInfo(path).baseName());
        recipe->setCheckState(0, Qt::Unchecked);
        recipe->setData(0, Qt::UserRole, path);
        recipe->setIcon(0, QIcon(kRecipeIcon));
        recipe->setFlags(kRecipeFlags);
        recipe->setExpanded(true);
    }
    // Selecting the first recipe lets Add Images and Add Folder work at once, without the
    // select-first warning; an empty list leaves nothing selected.
    if (QTreeWidgetItem* first = m_ui->treeWidget->topLevelItem(0)) first->setSelected(true);
}

void batchProcessingDlg::addItems(const QList<QTreeWidgetItem*>& targets, const QStringList& paths) {
    // Repaints are held until every row is in, rather than happening once per inserted path.
    m_ui->treeWidget->setUpdatesEnabled(false);
    for (QTreeWidgetItem* target : targets) {
        // An image row stands for its recipe, so a selected image adds siblings beside itself.
        QTreeWidgetItem* recipe = target->parent() ? target->parent() : target;
        recipe->setCheckState(0, Qt::Checked);
        for (const QString& path : paths) m_ui->treeWidget->insertItem(recipe, path);
        recipe->setExpanded(true);
    }
    m_ui->treeWidget->setUpdatesEnabled(true);
}

QList<QTreeWidgetItem*> batchProcessingDlg::getCheckedItems(QTreeWidgetItem* item) const {
    return checkedItemsBelow(item);
}

int batchProcessingDlg::getCheckedTopLevelItemCount() const {
    int count = 0;
    for (int i = 0; i < m_ui->treeWidget->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* recipe = m_ui->treeWidget->topLevelItem(i);
        // Counts children, not ticked ones: a checked recipe with three images, one of them
        // unticked, still adds 3, while an unchecked recipe with five adds 0.
        if (recipe->checkState(0) == Qt::Checked) count += recipe->childCount();
    }
    return count;
}

QList<batchProcessingDlg::batchItem> batchProcessingDlg::getBatchItems() const {
    QList<batchItem> items;
    for (int i = 0; i < m_ui->treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* recipe = m_ui->treeWidget->topLevelItem(i);
        // A checked recipe whose images are all unticked still yields a job, with an empty image
        // list.
        if (recipe->checkState(0) != Qt::Checked) continue;
        batchItem item;
        // The folder and auto-number are those Execute stored; before Execute they are empty and
        // false.
        item.autoNumber = m_auto_number;
        item.outputFolder = m_output_folder;
        item.recipePath = recipe->data(0, Qt::UserRole).toString();
        for (const QTreeWidgetItem* image : getCheckedItems(recipe))
            item.images << image->data(0, Qt::UserRole).toString();
        items << item;
    }
    return items;
}

void batchProcessingDlg::itemChanged(QTreeWidgetItem*, int column) {
    if (column == 0) updateExecute();
}

void batchProcessingDlg::updateExecute() { m_ui->pushButtonExecute->setEnabled(getCheckedTopLevelItemCount() > 0); }

bool batchProcessingDlg::hasSelection() {
    if (!m_ui->treeWidget->selectedItems().isEmpty()) return true;
    _main_window_prompts::current().tell(this, QMessageBox::Information, tr("Warning"),
                                         tr("Please select at first recipe"));
    return false;
}

void batchProcessingDlg::on_pushButtonAddImages_clicked() {
    if (!hasSelection()) return;
    QSettings settings;
    _supported_file_formats formats(FA_OPEN, FT_NONE);
    // The file dialog opens in the stored folder, or in the working folder the first time.
    const QStringList paths = _file_dialog_seam::current().get_open_file_names_in(
        this, tr("Open File"), settings.value(kImagesFolderKey, QDir::currentPath()).toString(),
        formats.get_filter(true), formats.get_filter(FT_VAV));
    // A cancelled choice still checks the selected recipe.
    addItems(m_ui->treeWidget->selectedItems(), paths);
    if (!paths.isEmpty()) settings.setValue(kImagesFolderKey, QFileInfo(paths.front()).absolutePath());
    updateExecute();
}

void batchProcessingDlg::on_pushButtonAddFolder_clicked() {
    // Stays disabled until the end so a second click cannot start another search while one runs;
    // every path below reaches the re-enable.
    m_ui->pushButtonAddFolder->setEnabled(false);
    if (hasSelection()) {
        QSettings settings;
        const QString folder = _file_dialog_seam::current().get_existing_directory(
            this, tr("Open Directory"),
            settings.value(batchProcessingOptions::kBrowseFolderKey, QDir::currentPath()).toString());
        if (!folder.isEmpty()) {
            // This key is shared with the output options' Browse, so each starts where the other
            // left off.
            settings.setValue(batchProcessingOptions::kBrowseFolderKey, folder);
            // A cancelled search still adds what it found.
            const QStringList found = searchImages(this, *m_modal, tr("Finding Images..."), folder,
                                                   _supported_file_formats(FA_OPEN, FT_NONE).get_filters());
            if (!found.isEmpty()) addItems(m_ui->treeWidget->selectedItems(), found);
        }
    }
    updateExecute();
    m_ui->pushButtonAddFolder->setEnabled(true);
}

void batchProcessingDlg::on_pushButtonSaveOptions_clicked() {
    batchProcessingOptions options(this);
    // Its Settings dialog then runs through the same runner as this one.
    options.setModalRunner(*m_modal);
    m_modal->exec(options);
}

void batchProcessingDlg::on_pushButtonExecute_clicked() {
    batchProcessingOptions options(this);
    // Asked and told now, before anything runs, rather than once per image
    // after it.
    const QString folder = options.folderForRun(this);
    // Empty means the user stopped or the folder was refused; the dialog stays open with its rows.
    if (folder.isEmpty()) return;
    // Read from the stored settings, without showing the type's dialog.
    m_save = options.getSaveConfiguration(false);
    m_output_folder = folder;
    m_auto_number = options.getAutoNumber();
    accept();
}
