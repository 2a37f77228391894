#pragma once
// The batch processing dialog: the known recipes at the top level of a tree,
// the images to process under each. The user selects a recipe, adds image
// files or a whole folder (searched below) under it, ticks the recipes and
// images to run, may set the output options, and presses Execute, which
// reads the stored output options and accepts:
//
//   batchProcessingDlg dialog(window, _recipe_folder::knownRecipes());
//   if (dialog.exec() == QDialog::Accepted)
//       run(dialog.getBatchItems(), dialog.getSaveConfiguration());
//
// Execute is enabled exactly when some checked recipe holds an image; it
// accepts only when the output folder can hold results (else the user is
// told why and the dialog stays). A stored output folder that has gone is
// asked about first (batchProcessingOptions::folderForRun).

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "core/batch/batch_processor.h"
#include "ui/dialogs/custom_dialog.h"
#include "vivirovar/config_params.h"

class QTreeWidgetItem;
class modalRunner;

namespace Ui {
class batchProcessingDlg;
}

class batchProcessingDlg : public CustomDialog {
    Q_OBJECT

public:
    using batchItem = _batch_processor::batchItem;

    batchProcessingDlg(QWidget* parent, const QStringList& recipes);
    ~batchProcessingDlg() override;

    // One recipe row per path, in order; the first becomes selected.
    void fillRecipe(const QStringList& recipes);
    // Adds the paths as checked image rows under the recipe of each target
    // (an image target stands for its recipe) and checks that recipe.
    void addItems(const QList<QTreeWidgetItem*>& targets, const QStringList& paths);
    // The checked descendants of item that carry a path, in tree order; an
    // unchecked row hides everything under it.
    QList<QTreeWidgetItem*> getCheckedItems(QTreeWidgetItem* item) const;
    // The images under checked recipes, counted whatever their own state.
    int getCheckedTopLevelItemCount() const;

    // One job per checked recipe, in tree order, with its checked images.
    QList<batchItem> getBatchItems() const;
    vov::configuration::_config_params getSaveConfiguration() const { return m_save; }

    // How the output options and the folder search are run (exec() by
    // default).
    void setModalRunner(modalRunner& runner) { m_modal = &runner; }

public slots:
    void itemChanged(QTreeWidgetItem* item, int column);
    void on_pushButtonAddImages_clicked();
    void on_pushButtonAddFolder_clicked();
    void on_pushButtonSaveOptions_clicked();
    void on_pushButtonExecute_clicked();

private:
    // False (after telling the user) when no row is selected.
    bool hasSelection();
    void updateExecute();

    std::unique_ptr<Ui::batchProcessingDlg> m_ui;
    vov::configuration::_config_params m_save;
    QString m_output_folder;
    bool m_auto_number = false;
    modalRunner* m_modal;
};
