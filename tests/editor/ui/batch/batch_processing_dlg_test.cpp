// The batch processing dialog: recipes paired with images and folders, the
// Execute rule, and the jobs it hands to the batch.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

#include "core/facade/progress_reporter.h"
#include "editor/support/recording_modal_runner.h"
#include "editor/support/recording_prompts.h"
#include "ui/batch/batch_processing_dlg.h"
#include "ui/batch/batch_processing_options.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/window/main_window_prompts.h"
#include "ui/batch/q_tree_widget_batch_processing.h"

namespace {

// The file and folder choosers: the scripted answers, and what they were asked.
struct scriptedChooser : _file_dialog_seam {
    // Scripted answers the choosers return. The mutable fields below record what the dialog asked,
    // because the overridden methods are const.
    QStringList files;
    QString folder;
    mutable QString files_start;
    mutable QString preselected;
    mutable int folder_calls = 0;
    // The single-file chooser is not scripted and always returns an empty path.
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) const override {
        return QString();
    }
    // Records the start folder and the preselection the dialog passes, then returns the scripted
    // list; an empty list acts as a cancelled choice.
    QStringList get_open_file_names_in(QWidget*, const QString&, const QString& dir, const QString&,
                                       const QString& pre) const override {
        files_start = dir;
        preselected = pre;
        return files;
    }
    // Counts calls so a test can prove the folder chooser was never opened.
    QString get_existing_directory(QWidget*, const QString&, const QString&) const override {
        ++folder_calls;
        return folder;
    }
};

class BatchDialog : public testing::Test {
protected:
    // Settings are cleared so that values stored by other tests cannot leak in.
    void SetUp() override {
        QSettings().clear();
        _progress_reporter::release();
        // The seams are installed before the dialog is built, so its choosers and prompts reach
        // the scripted ones.
        _file_dialog_seam::install(&chooser);
        _main_window_prompts::install(&prompts);
        // When cancelSearch is set, any dialog shown through the runner other than the options
        // dialog aborts the progress reporter. This is how a user cancelling the folder search is
        // acted out.
        runner.on_shown = [this](QDialog& shown, QObject&) {
            if (cancelSearch && !qobject_cast<batchProcessingOptions*>(&shown)) _progress_reporter::get()->abort();
        };
        // Rows show the file name up to its first dot, so My.v2.recipe appears as My, while the
        // full path stays in the item's UserRole data.
        dialog = std::make_unique<batchProcessingDlg>(nullptr, QStringList{"/r/Fast.recipe", "/r/My.v2.recipe"});
        dialog->setModalRunner(runner);
        // Widgets are found by object name, and SetUp fails outright if one is missing.
        tree = dialog->findChild<QTreeWidgetBatchProcessing*>("treeWidget");
        execute = dialog->findChild<QPushButton*>("pushButtonExecute");
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(execute, nullptr);
    }
    void TearDown() override {
        // The dialog is destroyed first, while the installed seams still point at this fixture's
        // chooser and prompts.
        dialog.reset();
        _file_dialog_seam::install(nullptr);
        _main_window_prompts::install(nullptr);
        _progress_reporter::release();
        QSettings().clear();
    }

    QTreeWidgetItem* recipe(int i) const { return tree->topLevelItem(i); }
    void select(QTreeWidgetItem* item) {
        // Clearing first leaves the item as the only selection; passing nullptr leaves nothing
        // selected.
        tree->clearSelection();
        if (item) item->setSelected(true);
    }
    void addImages(const QStringList& paths) {
        chooser.files = paths;
        dialog->findChild<QPushButton*>("pushButtonAddImages")->click();
    }
    void addFolder(const QString& folder) {
        chooser.folder = folder;
        dialog->findChild<QPushButton*>("pushButtonAddFolder")->click();
    }
    // A click in the check box of item, as the user makes it.
    void click(QTreeWidgetItem* item) {
        // Setting the state alone does not emit itemClicked, so the signal the dialog reacts to is
        // emitted by hand.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        emit tree->itemClicked(item, 0);
    }
    QStringList children(QTreeWidgetItem* item) const {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
        return texts;
    }
    QString touch(const QString& name) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(path).open(QIODevice::WriteOnly);
        return path;
    }

    QTemporaryDir dir;
    scriptedChooser chooser;
    promptRecorder prompts;
    recordingModalRunner runner;
    // Read by the runner's on_shown hook that SetUp sets.
    bool cancelSearch = false;
    std::unique_ptr<batchProcessingDlg> dialog;
    QTreeWidgetBatchProcessing* tree = nullptr;
    QPushButton* execute = nullptr;
};

TEST_F(BatchDialog, OpensWithTheRecipesUncheckedAndExecuteDisabled) {
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(recipe(0)->text(0), "Fast");
    EXPECT_EQ(recipe(1)->text(0), "My");
    EXPECT_EQ(recipe(1)->data(0, Qt::UserRole).toString(), "/r/My.v2.recipe");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(recipe(i)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(recipe(0)->isSelected());
    EXPECT_FALSE(execute->isEnabled());
}

TEST_F(BatchDialog, AddedImagesGoToTheSelectedRowsRecipeAndCheckIt) {
    // The chooser must start in the stored images folder. Afterwards the setting holds the folder
    // of the chosen images, /a.
    QSettings().setValue("Settings/BatchProcessingImagesFolder", "/photos");
    select(recipe(1));
    addImages({"/a/1.jpg", "/a/2.tif"});
    EXPECT_EQ(chooser.files_start, "/photos");
    EXPECT_FALSE(chooser.preselected.isEmpty());
    EXPECT_EQ(recipe(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(children(recipe(1)), (QStringList{"/a/1.jpg", "/a/2.tif"}));
    EXPECT_TRUE(execute->isEnabled());
    EXPECT_EQ(QSettings().value("Settings/BatchProcessingImagesFolder").toString(), "/a");

    // With an image row selected, the images join its recipe.
    select(recipe(1)->child(0));
    addImages({"/b/3.jpg"});
    EXPECT_EQ(children(recipe(1)), (QStringList{"/a/1.jpg", "/a/2.tif", "/b/3.jpg"}));
    EXPECT_EQ(recipe(0)->childCount(), 0);
}

TEST_F(BatchDialog, ACancelledFileChoiceStillChecksTheSelectedRecipe) {
    select(recipe(0));
    addImages({});
    EXPECT_EQ(recipe(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(recipe(0)->childCount(), 0);
    EXPECT_FALSE(execute->isEnabled());
}

TEST_F(BatchDialog, WithoutASelectionTheUserIsAskedToSelectARecipe) {
    select(nullptr);
    addImages({"/a/1.jpg"});
    addFolder(dir.path());
    ASSERT_EQ(prompts.messages.size(), 2u);
    for (const auto& told : prompts.messages)
        EXPECT_EQ(told.title + ": " + told.text, "Warning: Please select at first recipe");
    // The warning comes before the folder chooser would open, so the chooser is never called.
    EXPECT_EQ(chooser.folder_calls, 0);
    EXPECT_EQ(recipe(0)->childCount() + recipe(1)->childCount(), 0);
    EXPECT_TRUE(dialog->findChild<QPushButton*>("pushButtonAddFolder")->isEnabled());
}

TEST_F(BatchDialog, AFolderAddsItsImagesFromBelowInNameOrder) {
    touch("b.jpg");
    touch("a/z.tif");
    touch("notes.txt");
    touch("c.JPG");
    select(recipe(0));
    addFolder(dir.path());
    // The chosen folder is stored under the options dialog's browse-folder key.
    EXPECT_EQ(QSettings().value(batchProcessingOptions::kBrowseFolderKey).toString(), dir.path());
    // Only image extensions are taken, in any letter case and from subfolders too. The order is by
    // full path, so a/z.tif comes before b.jpg and c.JPG.
    QStringList expected{dir.filePath("a/z.tif"), dir.filePath("b.jpg"), dir.filePath("c.JPG")};
    EXPECT_EQ(children(recipe(0)), expected);
    EXPECT_TRUE(execute->isEnabled());
}

TEST_F(BatchDialog, AFolderWithoutImagesChangesNothing) {
    touch("sub/notes.txt");
    select(recipe(0));
    addFolder(dir.path());
    EXPECT_EQ(recipe(0)->childCount(), 0);
    EXPECT_EQ(recipe(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(execute->isEnabled());
}

TEST_F(BatchDialog, ACancelledFolderSearchAddsWhatItFound) {
    touch("a.jpg");
    cancelSearch = true;  // the search stops at its next entry
    select(recipe(0));
    addFolder(dir.path());
    // What the search had found before it stopped, and nothing from elsewhere.
    for (const QString& image : children(recipe(0))) EXPECT_TRUE(image.startsWith(dir.path())) << image.toStdString();
    // How much was found depends on when the abort lands, so only consistency is checked: the
    // recipe is checked exactly when it has images.
    EXPECT_EQ(recipe(0)->checkState(0), recipe(0)->childCount() > 0 ? Qt::Checked : Qt::Unchecked);
}

TEST_F(BatchDialog, UncheckingEveryImageUnchecksTheRecipeAndTurnsExecuteOff) {
    select(recipe(0));
    addImages({"/a/1.jpg", "/a/2.jpg"});
    // With one image still checked Execute stays on; unchecking the last one turns the recipe off
    // too.
    click(recipe(0)->child(0));
    EXPECT_TRUE(execute->isEnabled());
    click(recipe(0)->child(1));
    EXPECT_EQ(recipe(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(execute->isEnabled());
}

TEST_F(BatchDialog, ExecuteHandsOneJobPerCheckedRecipeWithTheStoredOptions) {
    QSettings settings;
    settings.setValue("Settings/Batch Output/Batch Output Folder", dir.path());
    // The append-number option is stored as a check state, and Checked must read back as
    // autoNumber true.
    settings.setValue("Settings/Batch Output/Batch Append Number", int(Qt::Checked));
    select(recipe(0));
    addImages({"/a/1.jpg", "/a/2.jpg", "/a/3.jpg"});
    select(recipe(1));
    addImages({"/b/4.jpg"});
    click(recipe(0)->child(1));  // left out

    execute->click();
    // Execute accepts the dialog. getBatchItems then holds one job per checked recipe in row
    // order, listing only the checked images.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const auto items = dialog->getBatchItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].recipePath, "/r/Fast.recipe");
    EXPECT_EQ(items[0].images, (QStringList{"/a/1.jpg", "/a/3.jpg"}));
    EXPECT_EQ(items[1].recipePath, "/r/My.v2.recipe");
    EXPECT_EQ(items[1].images, QStringList{"/b/4.jpg"});
    for (const auto& item : items) {
        EXPECT_EQ(item.outputFolder, dir.path());
        EXPECT_TRUE(item.autoNumber);
    }
    // The saved configuration must name an output format; the empty wide default would reveal that
    // none was stored.
    EXPECT_FALSE(dialog->getSaveConfiguration().get_string("format", L"").empty());
}

}  // namespace
