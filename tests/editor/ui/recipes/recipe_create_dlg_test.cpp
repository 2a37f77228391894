// "Create recipe": the tree built from the window's two histories, its check
// rules, and the recipe file that Save As writes.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/support/recording_prompts.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/window/main_window_prompts.h"
#include "ui/recipes/q_tree_widget_recipe.h"
#include "ui/dialogs/query_types.h"
#include "ui/recipes/recent_recipe.h"
#include "ui/recipes/recipe_create_dlg.h"
#include "vivirovar/meta/meta_adapter_history.h"

namespace {

// What the main window answers by name.
class historyWindow : public QWidget {
    Q_OBJECT
public:
    // Current-history entries, one per applied step; a step of the form "Recipe (A/B)" appears as
    // a Recipe row with A and B under it.
    QStringList current;
    // History tags by key; each tag with operations becomes a row under File History, labelled by
    // its date and time.
    _meta_collection file;

public slots:
    // Public slots so the dialog can call them by name on its parent window; the returned values
    // are whatever the test set before open().
    QStringList getCurrentHistory() { return current; }
    _meta_collection getOperationsHistory() { return file; }
};

struct savingDialog : _file_dialog_seam {
    QString answer;
    // Set through a const method, hence mutable; loadRecipe is called only to learn this filter.
    mutable QString open_filter;  // the filter Load Recipe lists files by
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString& filter) const override {
        open_filter = filter;
        // Returning empty means loadRecipe adds nothing while the filter is still recorded.
        return QString();
    }
    QString get_save_file_name(QWidget*, const QString&, const QString&, const QString&,
                               QString&) const override {
        return answer;
    }
};

// Builds a history record with fixed software and version text plus the given time and operations,
// and turns it into a metadata tag; the time becomes the group row's label.
vov::image::_meta_tag historyTag(const wchar_t* when, std::vector<std::wstring> operations) {
    vov::image::_history_op record;
    record.set_software(L"REV Arozezor 2");
    record.set_version(L"2.15.29.4487");
    record.set_datetime(when);
    record.set_operations(operations);
    return vov::image::_meta_tag_write_history::create_tag(record);
}

class RecipeCreation : public testing::Test {
protected:
    void SetUp() override {
        registerQueryTypes();
        QSettings().clear();
        _file_dialog_seam::install(&files);
        _main_window_prompts::install(&prompts);
        // The model is parented to the history window. Each save answer points into the temporary
        // directory, so written files go away with it.
        recipes = std::make_unique<_recent_recipe>(&window, 10, "Recipe/recentRecipeList");
        files.answer = dir.filePath("made.recipe");
    }
    void TearDown() override {
        // The dialog is destroyed first because it was built with a pointer to the model.
        dialog.reset();
        recipes.reset();
        _file_dialog_seam::install(nullptr);
        _main_window_prompts::install(nullptr);
        QSettings().clear();
    }

    void open() {
        // A new dialog reads the window's histories when built, so set current and file before
        // calling this; replacing an earlier dialog destroys it.
        dialog = std::make_unique<recipeCreateDlg>(&window, recipes.get());
        tree = dialog->findChild<QTreeWidgetRecipe*>("treeWidget");
        saveAs = dialog->findChild<QPushButton*>("pushButtonSaveAs");
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(saveAs, nullptr);
    }
    // Each row as its depth in dots and its text.
    QStringList rows() const {
        QStringList out;
        // Depth-first pre-order, so rows are listed as the tree shows them; a grandchild gets two
        // dots.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            out << QString(depth, '.') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
        return out;
    }
    void click(QTreeWidgetItem* item) {
        // The state is changed before itemClicked is emitted, in the same order as a mouse click,
        // so the dialog reacts to the new state.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        emit tree->itemClicked(item, 0);
    }
    // The operation lines of the written recipe.
    QStringList written() const {
        QFile file(files.answer);
        // A missing file gives a marker line, so comparisons fail with a readable value instead of
        // an empty list.
        if (!file.open(QIODevice::ReadOnly)) return {"(not written)"};
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        EXPECT_TRUE(lines.size() >= 2 && lines[1] == "operations: ");
        lines = lines.mid(2);
        // The closing line break leaves an empty last element, which is dropped; with no
        // operations the result is empty.
        lines.removeLast();  // after the last line break
        return lines;
    }

    QTemporaryDir dir;
    historyWindow window;
    savingDialog files;
    promptRecorder prompts;
    std::unique_ptr<_recent_recipe> recipes;
    std::unique_ptr<recipeCreateDlg> dialog;
    QTreeWidgetRecipe* tree = nullptr;
    QPushButton* saveAs = nullptr;
};

TEST_F(RecipeCreation, WithoutHistoriesTheTreeIsEmptyAndSaveWritesNoOperations) {
    open();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(saveAs->isEnabled());
    // With no rows, Save As is still enabled and writes only the two header lines.
    saveAs->click();
    EXPECT_EQ(written(), QStringList());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(RecipeCreation, ARecipeStepShowsItsOperationsAndSavesThemAsLines) {
    window.current = {"Recipe (Brightness(1EV)/Contrast(1.2))"};
    open();
    EXPECT_EQ(rows(), (QStringList{"Current History", ".Recipe", "..Brightness(1EV)", "..Contrast(1.2)"}));
    saveAs->click();
    EXPECT_EQ(written(), (QStringList{"Brightness(1EV)", "Contrast(1.2)"}));
    EXPECT_EQ(dialog->getRecipeItems(), (QVector<QString>{"Brightness(1EV)", "Contrast(1.2)"}));
}

TEST_F(RecipeCreation, BothHistoriesAreSavedInTreeOrder) {
    window.current = {"Rotate CW", "Resize(50, 50, %)"};
    window.file.put_tag("1", historyTag(L"2026:01:02 03:04:05", {L"Crop(0, 0, 10, 10, 20, 20)"}));
    window.file.put_tag("2", historyTag(L"2026:02:03 04:05:06", {L"Tint(0.010, 0.020)", L"Rotate CCW"}));
    open();
    // Current History comes first, then File History with one dated group per tag, in the order
    // shown.
    EXPECT_EQ(rows(), (QStringList{"Current History", ".Rotate CW", ".Resize(50, 50, %)", "File History",
                                   ".2026:01:02 03:04:05", "..Crop(0, 0, 10, 10, 20, 20)", ".2026:02:03 04:05:06",
                                   "..Tint(0.010, 0.020)", "..Rotate CCW"}));
    click(tree->topLevelItem(0)->child(1));                 // Resize left out
    click(tree->topLevelItem(1)->child(1)->child(0));       // Tint left out
    saveAs->click();
    // The unchecked rows are left out; the remaining operations from both histories are saved in
    // tree order.
    EXPECT_EQ(written(), (QStringList{"Rotate CW", "Crop(0, 0, 10, 10, 20, 20)", "Rotate CCW"}));
}

TEST_F(RecipeCreation, AnEntryWithoutOperationsAddsNoRowButTheGroupStays) {
    // An empty record has no operations, so it adds no dated row, yet the File History group is
    // still shown.
    window.file.put_tag("1", vov::image::_meta_tag_write_history::create_tag(vov::image::_history_op()));
    open();
    EXPECT_EQ(rows(), QStringList{"File History"});
}

TEST_F(RecipeCreation, SaveAsNeedsACheckedRow) {
    window.current = {"Rotate CW", "Rotate CCW"};
    open();
    QTreeWidgetItem* current = tree->topLevelItem(0);
    click(current->child(0));
    EXPECT_TRUE(saveAs->isEnabled());
    // Unchecking the last checked child also unchecks the parent, and with nothing checked Save As
    // is disabled.
    click(current->child(1));
    EXPECT_EQ(current->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(saveAs->isEnabled());

    dialog->findChild<QPushButton*>("pushButtonSelectAll")->click();
    EXPECT_EQ(current->child(1)->checkState(0), Qt::Checked);
    EXPECT_TRUE(saveAs->isEnabled());
    dialog->findChild<QPushButton*>("pushButtonDeselectAll")->click();
    EXPECT_FALSE(saveAs->isEnabled());
}

TEST_F(RecipeCreation, TheDialogStaysOpenWhenNothingWasWritten) {
    const QStringList one = {"Rotate CW"};
    // A large recipe applied, then a hundred edits: each is within the
    // limits, together they are more than a recipe file may hold.
    QStringList large = {"Recipe (" + QStringList(3000, "Rotate CW").join('/') + ")"};
    // Each single step stays within the limits, but together the steps exceed the 32 KiB a recipe
    // file may hold.
    large += QStringList(100, "Brightness(0.500EV)/Contrast(1.200)");
    struct Case {
        const char* what;
        QStringList current;
        QString answer;
        const char* told;  // nullptr: nothing
    };
    const Case cases[] = {
        {"the file dialog was cancelled", one, QString(), nullptr},
        {"the file cannot be written", one, dir.filePath("no/such/folder/x.recipe"), "Error writing recipe"},
        {"the recipe is over the limit", large, dir.filePath("large.recipe"),
         "This recipe would be larger than 32 KiB, the most a recipe file may hold."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Prompts are cleared so the counts are for this case only; open() builds a fresh dialog
        // for each case.
        prompts.clear();
        window.current = c.current;
        files.answer = c.answer;
        open();
        dialog->show();
        saveAs->click();
        // In every case the dialog stays open so the user can try again.
        EXPECT_TRUE(dialog->isVisible());
        if (c.told) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, c.told);
        } else {
            EXPECT_TRUE(prompts.messages.empty());
        }
        // The cancel case has no path; for the others, no file may be left behind.
        if (!c.answer.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.answer));
        }
    }
}

// The name as typed in the save dialog, and the file written: the recipe
// extension is added when the name does not end with it, so that Load
// Recipe lists the file and the menu shows the name.
TEST_F(RecipeCreation, ANameTypedWithoutTheExtensionGetsIt) {
    window.current = {"Rotate CW"};
    struct Case {
        const char* typed;
        const char* file;
        const char* shown;  // in the Recipe menu
    };
    const Case cases[] = {
        {"Sepia tone", "Sepia tone.recipe", "Sepia tone"},
        {"Cool.recipe", "Cool.recipe", "Cool"},
        {"Warm.RECIPE", "Warm.RECIPE", "Warm"},
        {"Portrait v1.2", "Portrait v1.2.recipe", "Portrait v1.2"},
    };
    // Run only to capture the open filter. For a hypothetical filter "Recipes (*.recipe)", the
    // first parenthesised non-space run captured below would be "*.recipe", and it is then used as
    // QDir name filter.
    recipes->loadRecipe();
    // Matches a parenthesised run with no spaces and captures its content.
    const QRegularExpression pattern("\\((\\S+)\\)");
    const QString listed = pattern.match(files.open_filter).captured(1);
    ASSERT_FALSE(listed.isEmpty()) << files.open_filter.toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The four names cover: no extension, the extension already given, the extension in upper
        // case, and a dot suffix that is not the extension.
        files.answer = dir.filePath(c.typed);
        open();
        dialog->show();
        saveAs->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(prompts.questions.empty());
        const QString file = dir.filePath(c.file);
        EXPECT_TRUE(QFileInfo(file).isFile());
        // Uses the filter Load Recipe shows, so a file saved under a typed name must also be one
        // that Load Recipe would list.
        EXPECT_TRUE(QDir(dir.path()).entryList({listed}).contains(c.file)) << "listed by Load Recipe";
        // The new file becomes the newest recent entry, right after the three built-ins.
        EXPECT_EQ(recipes->getRecentRecipes().mid(3, 1), QStringList{file});
        EXPECT_EQ(recipes->strippedName(file), c.shown);
    }
    // The name exactly as typed is never created as a file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Sepia tone")));
}

// The save dialog asked about the name typed, not about the file the
// extension leads to: that one is asked about before it is replaced.
TEST_F(RecipeCreation, AFileTheExtensionLeadsToIsReplacedOnlyWhenTheUserSaysSo) {
    // The save dialog only checked the typed name "Sepia", so the dialog itself must ask about
    // Sepia.recipe. No keeps the file and the dialog open; Yes overwrites it and closes the
    // dialog.
    window.current = {"Rotate CW"};
    const QString existing = dir.filePath("Sepia.recipe");
    struct Case {
        QMessageBox::StandardButton answer;
        bool replaced;
    };
    for (const Case c : {Case{QMessageBox::No, false}, Case{QMessageBox::Yes, true}}) {
        SCOPED_TRACE(c.replaced ? "Yes" : "No");
        {
            // The inner scope closes the file so "kept" is written out before the dialog runs.
            QFile file(existing);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept\n");
        }
        prompts.clear();
        prompts.answer = c.answer;
        files.answer = dir.filePath("Sepia");
        open();
        dialog->show();
        saveAs->click();
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_EQ(prompts.questionTitles[0], "Save File");
        EXPECT_EQ(prompts.questions[0], "Sepia.recipe already exists.\nDo you want to replace it?");
        EXPECT_EQ(dialog->isVisible(), !c.replaced);
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A replaced file begins with the version header; a kept one still reads "kept".
        EXPECT_EQ(file.readAll().startsWith("version: "), c.replaced);
    }
}

}  // namespace

#include "recipe_create_dlg_test.moc"
