// The Recipe menu's model: the built-in recipes written at first start, the
// recent list, the current recipe, and writing new recipes.

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/recipes/recipe.h"
#include "core/recipes/recipe_folder.h"
#include "editor/support/recording_prompts.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/window/main_window_prompts.h"
#include "ui/recipes/recent_recipe.h"

namespace {

// Number of recent slots the model is built with; visibleRecent walks exactly this many slot
// actions, and the list tests expect the stored list to be cut to this size.
constexpr int kMax = 10;
// Settings key for the recent list; tests read it through QSettings to compare with what the model
// reports, and one test writes it before build() so the menu is filled from it.
const char* const kKey = "Recipe/recentRecipeList";

// Answers the dialog seam's calls with whatever the test put in open_answer or save_answer,
// ignoring parent, caption, folder and filter; an empty answer behaves as a cancelled dialog.
struct recipeFileDialog : _file_dialog_seam {
    QString open_answer;
    QString save_answer;
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) const override {
        return open_answer;
    }
    QString get_save_file_name(QWidget*, const QString&, const QString&, const QString&,
                               QString&) const override {
        return save_answer;
    }
};

class RecentRecipe : public testing::Test {
protected:
    // Settings are cleared and the recipe folder under Documents is removed so each test starts as
    // a first start. The application version is pinned because written recipe files begin with it.
    // The prompt and file seams are installed so no real window opens.
    void SetUp() override {
        QSettings().clear();
        version = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion("2.15.29.4487");
        documents = QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QDir(documents + "/REV Arozezor").removeRecursively();
        _main_window_prompts::install(&prompts);
        _file_dialog_seam::install(&files);
    }
    void TearDown() override {
        // The model is destroyed while the seams are still installed, so anything it does on
        // destruction still reaches the recorders. The folder path is removed both as a plain
        // file, which the blocker test leaves, and as a directory.
        recipes.reset();
        _main_window_prompts::install(nullptr);
        _file_dialog_seam::install(nullptr);
        QFile::remove(documents + "/REV Arozezor");
        QDir(documents + "/REV Arozezor").removeRecursively();
        QCoreApplication::setApplicationVersion(version);
        QSettings().clear();
    }

    // The model with its menu built, as the window makes it.
    void build() {
        // The spy is attached before the actions are created and filled, so a recipeChanged
        // emitted while the menu is first built, such as the one announcing the Fast recipe, is
        // recorded.
        recipes = std::make_unique<_recent_recipe>(nullptr, kMax, kKey);
        changed = std::make_unique<QSignalSpy>(recipes.get(), &_recent_recipe::recipeChanged);
        recipes->createRecentFileActions(recipes.get());
        recipes->updateRecentFileActions();
    }
    QString folder() const { return documents + "/REV Arozezor/recipe/"; }
    QString recipe(const QString& name) {
        // Writes a real one-operation recipe, because the model treats a path whose file is
        // missing differently from one that exists.
        const QString path = folder() + name + ".recipe";
        vov::image::_recipe(QVector<QString>{"Rotate CW"}).writefile(path);
        return path;
    }
    // Recent entries sit after the fixed leading actions, so recent index i is
    // actions()[kFirstRecent + i]; index 0 is the newest entry.
    QAction* slot(int i) const { return recipes->actions()[_recent_recipe::kFirstRecent + i]; }
    // Texts of the visible slots in menu order, newest first; unused slots are hidden, so an empty
    // list means no recent entries.
    QStringList visibleRecent() const {
        QStringList texts;
        for (int i = 0; i < kMax; ++i)
            if (slot(i)->isVisible()) texts << slot(i)->text();
        return texts;
    }
    // First checked action, or nullptr if none; tests compare it with a specific action to learn
    // which recipe is marked current.
    QAction* checked() const {
        for (QAction* action : recipes->actions())
            if (action->isChecked()) return action;
        return nullptr;
    }
    // Argument of the latest recipeChanged, or an empty string when nothing was emitted.
    QString lastChanged() const { return changed->isEmpty() ? QString() : changed->last().at(0).toString(); }

    QString documents;
    QString version;
    promptRecorder prompts;
    recipeFileDialog files;
    std::unique_ptr<_recent_recipe> recipes;
    std::unique_ptr<QSignalSpy> changed;
};

TEST_F(RecentRecipe, AFirstStartWritesTheBuiltInRecipesAndMakesFastCurrent) {
    build();
    const QString fast = folder() + "Dynamic Range Mapping Fast.recipe";
    // Each built-in file holds the pinned version, an empty operations header, and one operation
    // named after the file's base name.
    for (const char* name : {"Fast", "Optimal", "Quality"}) {
        SCOPED_TRACE(name);
        const QString base = QString("Dynamic Range Mapping ") + name;
        QFile file(folder() + base + ".recipe");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), "version: 2.15.29.4487\noperations: \n" + base + "\n");
    }
    // Layout relied on below: three built-in entries, kMax recent slots, then at least four more
    // actions, of which index 3 + kMax + 2 is Load.
    ASSERT_GE(recipes->actions().size(), 3 + kMax + 4);
    // The third built-in entry's menu text differs from its file name "Quality".
    EXPECT_EQ(recipes->actions()[2]->text(), "Dynamic Range Mapping High-Quality (slow)");
    EXPECT_EQ(checked(), recipes->actions()[0]);
    EXPECT_EQ(lastChanged(), fast);
    EXPECT_TRUE(visibleRecent().isEmpty());
    EXPECT_FALSE(recipes->clearAction()->isEnabled());
    // With no recent entries, getRecentRecipes holds only the three built-ins, Fast first.
    EXPECT_EQ(recipes->getRecentRecipes().size(), 3);
    EXPECT_EQ(recipes->getRecentRecipes().front(), fast);
}

TEST_F(RecentRecipe, TheListKeepsTheNewestTenWithoutDuplicates) {
    build();
    QStringList paths;
    // Eleven files added oldest to newest: r0 is pushed out, leaving r10 down to r1.
    for (int i = 0; i <= kMax; ++i) paths << recipe(QString("r%1").arg(i));
    for (const QString& path : paths) recipes->addRecentFile(path);
    QStringList newest;
    for (int i = kMax; i >= 1; --i) newest << QString("r%1").arg(i);
    EXPECT_EQ(visibleRecent(), newest);
    EXPECT_EQ(lastChanged(), paths[kMax]);

    // Re-adding r3 moves it to the front rather than duplicating it, so the stored list stays at
    // ten. It also becomes the current recipe and is checked in slot 0.
    recipes->addRecentFile(paths[3]);
    newest.removeAll("r3");
    newest.prepend("r3");
    EXPECT_EQ(visibleRecent(), newest);
    EXPECT_EQ(QSettings().value(kKey).toStringList().size(), kMax);
    EXPECT_EQ(checked(), slot(0));
    EXPECT_EQ(QSettings().value("Settings/Recipe").toString(), paths[3]);
    // getRecentRecipes is the three built-ins followed by the stored recent list, hence mid(3).
    EXPECT_EQ(recipes->getRecentRecipes().mid(3), QSettings().value(kKey).toStringList());
}

TEST_F(RecentRecipe, ClearListHidesEveryRecentEntryAndMakesFastCurrent) {
    build();
    for (int i = 0; i < kMax; ++i) recipes->addRecentFile(recipe(QString("r%1").arg(i)));
    EXPECT_TRUE(recipes->clearAction()->isEnabled());
    recipes->clearList();
    EXPECT_TRUE(visibleRecent().isEmpty());
    EXPECT_FALSE(recipes->clearAction()->isEnabled());
    EXPECT_EQ(checked(), recipes->actions()[0]);
    EXPECT_EQ(lastChanged(), _recipe_folder::fastRecipePath());
}

// Deleting the current file makes getDefaultRecipe fall back to Fast and rewrite Settings/Recipe
// to it, while the recent entry itself is not removed.
TEST_F(RecentRecipe, AGoneCurrentRecipeGivesFastBack) {
    build();
    const QString mine = recipe("mine");
    recipes->addRecentFile(mine);
    QFile::remove(mine);
    EXPECT_EQ(recipes->getDefaultRecipe(), _recipe_folder::fastRecipePath());
    EXPECT_EQ(QSettings().value("Settings/Recipe").toString(), _recipe_folder::fastRecipePath());
    EXPECT_EQ(checked(), recipes->actions()[0]);
    EXPECT_EQ(visibleRecent(), QStringList{"mine"});  // the entry stays listed
}

TEST_F(RecentRecipe, TheCurrentRecipeIsCheckedWhateverTheLetterCase) {
    QDir().mkpath(folder());
    const QString path = recipe("Mixed");
    QSettings().setValue(kKey, QStringList{path});
    QSettings().setValue("Settings/Recipe", path);
    build();
    // The stored path in other letters, of a file that exists under it too.
    const QString upper = folder() + "MIXED.recipe";
    // The copy makes the upper-case path a real file even on a case-sensitive file system, so only
    // letter case separates it from the listed entry and no missing-file fallback can interfere.
    QFile::copy(path, upper);
    QSettings().setValue("Settings/Recipe", upper);
    recipes->updateRecentFileActions();
    EXPECT_EQ(checked(), slot(0));
}

TEST_F(RecentRecipe, ChoosingAnEntryStoresAndAnnouncesItWithoutReordering) {
    build();
    const QString a = recipe("a"), b = recipe("b");
    recipes->addRecentFile(a);
    recipes->addRecentFile(b);
    // Slot 1 holds "a", the older entry; choosing it stores and announces it but keeps b before a.
    slot(1)->trigger();
    EXPECT_EQ(QSettings().value("Settings/Recipe").toString(), a);
    EXPECT_EQ(lastChanged(), a);
    EXPECT_EQ(visibleRecent(), (QStringList{"b", "a"}));
    EXPECT_EQ(checked(), slot(1));
}

TEST_F(RecentRecipe, EnablingLeavesLoadAndClearAlone) {
    build();
    recipes->addRecentFile(recipe("shown"));
    struct Case { bool enable, canCreate, entries, create; };
    // Each case gives the arguments to setEnableMenu and the expected states. Built-in and recent
    // entries follow enable. Create needs both enable and canCreate. Load and Clear stay enabled
    // in every case.
    const Case cases[] = {{true, true, true, true}, {true, false, true, false}, {false, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enable << c.canCreate);
        recipes->setEnableMenu(c.enable, c.canCreate);
        EXPECT_EQ(recipes->actions()[0]->isEnabled(), c.entries);
        EXPECT_EQ(slot(0)->isEnabled(), c.entries);
        EXPECT_EQ(recipes->createAction()->isEnabled(), c.create);
        EXPECT_TRUE(recipes->actions()[3 + kMax + 2]->isEnabled());  // Load
        EXPECT_TRUE(recipes->clearAction()->isEnabled());
    }
}

TEST_F(RecentRecipe, WritingARecipeMakesItCurrentAndAFailureIsTold) {
    build();
    // An empty save answer counts as a cancel, so nothing is written and false is returned.
    files.save_answer.clear();
    EXPECT_FALSE(recipes->writeRecipe({"Rotate CW"}));

    files.save_answer = folder() + "new.recipe";
    // The "Recipe (A/B)" step is written as its inner operations, one line each.
    EXPECT_TRUE(recipes->writeRecipe({"Rotate CW", "Recipe (Brightness(1EV)/Contrast(1.2))"}));
    QFile file(files.save_answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "version: 2.15.29.4487\noperations: \nRotate CW\nBrightness(1EV)/Contrast(1.2)\n");
    EXPECT_EQ(lastChanged(), files.save_answer);
    EXPECT_EQ(visibleRecent(), QStringList{"new"});

    // The missing folder makes the write fail: one critical message is shown, false is returned,
    // and the recent list is left as it was.
    files.save_answer = folder() + "no/such/folder/x.recipe";
    EXPECT_FALSE(recipes->writeRecipe({"Rotate CW"}));
    ASSERT_EQ(prompts.messages.size(), 1u);
    // told() puts the icon's integer value first, so the expected text is built the same way.
    EXPECT_EQ(prompts.told()[0], QString("%1 Error: Error writing recipe").arg(int(QMessageBox::Critical)));
    EXPECT_EQ(visibleRecent(), QStringList{"new"});
}

TEST_F(RecentRecipe, LoadingAddsAnExistingFileOnly) {
    build();
    // A chosen path whose file does not exist adds nothing; an existing one is added and
    // announced.
    files.open_answer = folder() + "missing.recipe";
    recipes->loadRecipe();
    EXPECT_TRUE(visibleRecent().isEmpty());
    files.open_answer = recipe("found");
    recipes->loadRecipe();
    EXPECT_EQ(visibleRecent(), QStringList{"found"});
    EXPECT_EQ(lastChanged(), files.open_answer);
}

TEST_F(RecentRecipe, ARecipeFolderThatCannotBeMadeIsToldOnceAndTheMenuStillWorks) {
    // A file where the folder should be: nothing can be written below it.
    QDir().mkpath(documents);
    // A plain file at the application folder's path makes every write below it fail, including the
    // first-start writing of the built-ins.
    QFile blocker(documents + "/REV Arozezor");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    build();
    // The failure is reported once, and the menu still works with Fast as default, checked and
    // announced.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.told()[0].endsWith("Error: Error writing recipe"));
    EXPECT_EQ(recipes->getDefaultRecipe(), _recipe_folder::fastRecipePath());
    EXPECT_EQ(checked(), recipes->actions()[0]);
    EXPECT_EQ(lastChanged(), _recipe_folder::fastRecipePath());
}

}  // namespace
