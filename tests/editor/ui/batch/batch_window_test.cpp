// File > Batch Processing from the real main window, through the real batch
// dialog and its output options: where the results go, that one run never
// writes over its own results, and what the user is told when the output
// folder cannot take them, a recipe cannot be read, an image cannot be
// used or the user cancels.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "core/batch/batch_output_writer.h"
#include "editor/support/cancelling_writer.h"
#include "core/facade/doraravovoz.h"
#include "core/merge/merge_hdr_operation.h"
#include "core/recipes/recipe.h"
#include "core/recipes/recipe_folder.h"
#include "editor/support/main_window_fixture.h"
#include "editor/support/merge_brackets.h"
#include "editor/support/oversize_recipe.h"
#include "editor/support/saved_images.h"
#include "editor/support/unusable_folders.h"
#include "support/found_files.h"
#include "ui/batch/batch_processing_dlg.h"
#include "ui/batch/batch_processing_options.h"
#include "ui/batch/q_tree_widget_batch_processing.h"

namespace {

// The window's prompts, but with the real batch dialog, run by a test double
// that lets the test act as the user on each window it opens.
struct realBatchPrompts : recordingPrompts {
    mutable recordingModalRunner runner;
    bool batch(QWidget* parent, QList<batchProcessingDlg::batchItem>& items,
               vov::configuration::_config_params& save) const override {
        return _main_window_prompts::batch(parent, items, save);
    }
    modalRunner& batch_runner() const override { return runner; }
};

// Answers the folder chooser of Add Folder.
struct chosenFolder : _file_dialog_seam {
    QString folder;
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) const override {
        return QString();
    }
    QString get_existing_directory(QWidget*, const QString&, const QString&) const override { return folder; }
};

class BatchWindow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        _main_window_prompts::install(&batchPrompts);
        _file_dialog_seam::install(&chooser);
        _doraravovoz::instance();
        photos = dir.filePath("photos");
        QDir().mkpath(photos);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            auto image = vov_test::ramp_internal(64, 48);
            vov_test::save_image(*image, QDir(photos).filePath(name).toStdString(), "jpeg");
        }
        turn = recipe("turn", "Rotate CW");
        half = recipe("half", "Resize(50, 50, %)");
        QSettings().setValue(_recipe_folder::kRecentListKey, QStringList{turn, half});
    }
    void TearDown() override {
        _file_dialog_seam::install(nullptr);
        MainWindowTest::TearDown();
    }

    QString recipe(const QString& name, const QString& line) {
        const QString path = dir.filePath(name + ".recipe");
        vov::image::_recipe(QVector<QString>{line}).writefile(path);
        return path;
    }

    // What the user does in the batch dialog: the photos folder under each
    // recipe, then the output options (`inOptions`, when given, acts in
    // them), then Execute unless told otherwise. A dialog still open at the
    // end is cancelled.
    void runBatch(const QStringList& recipes, const std::function<void(batchProcessingOptions&)>& inOptions,
                  bool execute = true) {
        batchPrompts.runner.on_shown = [&](QDialog& shown, QObject&) {
            if (auto* options = qobject_cast<batchProcessingOptions*>(&shown)) {
                inOptions(*options);
                return;
            }
            auto* batch = qobject_cast<batchProcessingDlg*>(&shown);
            if (!batch) return;  // the folder search's progress
            auto* tree = batch->findChild<QTreeWidgetBatchProcessing*>("treeWidget");
            for (const QString& path : recipes) {
                tree->clearSelection();
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == path)
                        tree->topLevelItem(i)->setSelected(true);
                chooser.folder = photos;
                batch->findChild<QPushButton*>("pushButtonAddFolder")->click();
            }
            if (inOptions) batch->findChild<QPushButton*>("pushButtonSaveOptions")->click();
            if (execute) batch->findChild<QPushButton*>("pushButtonExecute")->click();
            if (batch->isVisible()) batch->reject();
        };
        window->batchProcessing();
    }
    // Types `folder` into the output-folder field over what it shows, as a
    // user does, and presses OK.
    static void typeFolder(batchProcessingOptions& options, const QString& folder) {
        auto* field = options.findChild<QLineEdit*>("lineEditOutputFolder");
        field->selectAll();
        QTest::keyClicks(field, folder);
        options.findChild<QPushButton*>("pushButtonOk")->click();
    }
    static QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    // The batch's results in `folder` (JPEG is the output type at first use).
    static QStringList resultsIn(const QString& folder) { return QDir(folder).entryList({"*.jpeg"}, QDir::Files); }
    QStringList told() const {
        QStringList texts;
        for (const auto& m : batchPrompts.messages) texts << m.text;
        return texts;
    }

    realBatchPrompts batchPrompts;
    chosenFolder chooser;
    // Where the folders typed live: a name without blanks, which the
    // window's space bar takes for its hand tool.
    QTemporaryDir typedRoot{QDir::tempPath() + "/batch-window-XXXXXX"};
    QString photos, turn, half;
};

TEST_F(BatchWindow, TheTypedOutputFolderIsMadeAndTakesTheResults) {
    const QString typed = typedRoot.filePath("results/jpeg");
    runBatch({turn}, [&](batchProcessingOptions& options) { typeFolder(options, typed); });
    EXPECT_EQ(told(), QStringList{"Batch operation complete!"});
    EXPECT_EQ(filesIn(typed), (QStringList{"a.jpeg", "b.jpeg", "c.jpeg"}));
    EXPECT_TRUE(resultsIn(batchProcessingOptions::defaultOutputFolder()).isEmpty());
    EXPECT_EQ(QSettings().value("Settings/Batch Output/Batch Output Folder").toString(), typed);
}

TEST_F(BatchWindow, TwoRecipesOverOneFolderWriteSixFiles) {
    const QString out = typedRoot.filePath("out");
    runBatch({turn, half}, [&](batchProcessingOptions& options) { typeFolder(options, out); });
    EXPECT_EQ(told(), QStringList{"Batch operation complete!"});
    // The first recipe's results keep the plain names; the second's, which
    // would take the same names, are numbered.
    ASSERT_EQ(filesIn(out), (QStringList{"a - 0.jpeg", "a.jpeg", "b - 0.jpeg", "b.jpeg", "c - 0.jpeg", "c.jpeg"}));
    for (const char* name : {"a", "b", "c"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(vov_test::image_size(QDir(out).filePath(QString(name) + ".jpeg")), QSize(48, 64)) << "turned";
        EXPECT_EQ(vov_test::image_size(QDir(out).filePath(QString(name) + " - 0.jpeg")), QSize(32, 24)) << "halved";
    }
}

TEST_F(BatchWindow, AnUnusableOutputFolderIsToldBeforeTheBatchStarts) {
    const QString fallback = batchProcessingOptions::defaultOutputFolder();
    for (const auto& c : vov_test::unusableFolders(typedRoot)) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(vov_test::takesFiles(c.path));
        batchPrompts.messages.clear();
        // Typed in the options: told at OK, and the options stay open until
        // the user cancels them, storing nothing.
        bool stayed = false;
        runBatch(
            {turn},
            [&](batchProcessingOptions& options) {
                typeFolder(options, c.path);
                stayed = options.isVisible();
                options.reject();
            },
            false);
        EXPECT_TRUE(stayed);
        ASSERT_EQ(batchPrompts.messages.size(), 1u);
        EXPECT_EQ(batchPrompts.messages[0].icon, QMessageBox::Warning);
        EXPECT_EQ(told()[0], QString(c.problem).arg(c.path));
        EXPECT_FALSE(QSettings().contains("Settings/Batch Output/Batch Output Folder"));
    }

    // Stored before and unusable now: Execute tells it, the batch dialog
    // stays and nothing runs.
    const QString readOnly = vov_test::readOnlyFolder(typedRoot);
    QSettings().setValue("Settings/Batch Output/Batch Output Folder", readOnly);
    batchPrompts.messages.clear();
    runBatch({turn}, nullptr);
    EXPECT_EQ(told(), QStringList{QString("The output folder '%1' is not writable.").arg(readOnly)});
    EXPECT_TRUE(batchPrompts.reports.empty());
    EXPECT_TRUE(resultsIn(fallback).isEmpty());
}

// Typed from the home folder (a temporary one in the tests), "~/out" is
// there, and is kept as the folder it stands for.
TEST_F(BatchWindow, AFolderTypedFromTheHomeFolderIsThere) {
    const QString out = QDir::homePath() + "/out";
    runBatch({turn}, [&](batchProcessingOptions& options) { typeFolder(options, "~/out"); });
    EXPECT_EQ(told(), QStringList{"Batch operation complete!"});
    EXPECT_EQ(filesIn(out), (QStringList{"a.jpeg", "b.jpeg", "c.jpeg"}));
    EXPECT_EQ(QSettings().value("Settings/Batch Output/Batch Output Folder").toString(), out);
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("~"))) << "made below the working folder";
}

// A relative folder would land below whatever folder the editor was started
// in: OK refuses it and says why.
TEST_F(BatchWindow, ARelativeOutputFolderIsRefused) {
    const QString relative = "batch-window-relative/out";
    bool stayed = false;
    runBatch(
        {turn},
        [&](batchProcessingOptions& options) {
            typeFolder(options, relative);
            stayed = options.isVisible();
            options.reject();
        },
        false);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(told(), QStringList{QString("The output folder '%1' is not a full path: begin it with '/', or with "
                                          "'~' for your home folder.")
                                      .arg(relative)});
    EXPECT_FALSE(QSettings().contains("Settings/Batch Output/Batch Output Folder"));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(relative)));
}

// The stored output folder was removed (a drive taken out, a folder deleted)
// before Execute: before anything runs the user is asked, with both folders
// named, and the answer decides where the results go. The stored choice
// stays as it was.
TEST_F(BatchWindow, AStoredFolderThatWasRemovedIsAskedAboutBeforeTheBatchRuns) {
    const QString fallback = batchProcessingOptions::defaultOutputFolder();
    const QString stored = typedRoot.filePath("drive/out");
    struct Case {
        const char* what;
        int choice;
        QString results;  // where the results go; none when stopped
    };
    const Case cases[] = {
        {"made again", 0, stored},
        {"the default folder", 1, fallback},
        {"stopped", 2, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(stored));
        QSettings().setValue("Settings/Batch Output/Batch Output Folder", stored);
        ASSERT_TRUE(QDir(typedRoot.filePath("drive")).removeRecursively());
        for (const QString& result : resultsIn(fallback)) QFile::remove(QDir(fallback).filePath(result));
        batchPrompts.clear();
        batchPrompts.reports.clear();
        batchPrompts.choice = c.choice;

        runBatch({turn}, nullptr);
        ASSERT_EQ(batchPrompts.questions.size(), 1u);
        EXPECT_EQ(batchPrompts.questions[0],
                  QString("The output folder '%1' is missing: it may be on a drive that is not connected, or it "
                          "was removed.\n\nMake it again, or write the results into '%2'?")
                      .arg(stored, fallback));
        EXPECT_EQ(batchPrompts.choiceLists[0], (QStringList{"Make It Again", "Use the Default Folder", "Cancel"}));
        EXPECT_EQ(told(), c.results.isEmpty() ? QStringList() : QStringList{"Batch operation complete!"});
        EXPECT_EQ(resultsIn(stored).size(), c.results == stored ? 3 : 0);
        EXPECT_EQ(resultsIn(fallback).size(), c.results == fallback ? 3 : 0);
        EXPECT_EQ(QSettings().value("Settings/Batch Output/Batch Output Folder").toString(), stored);
    }
}

// A recipe that cannot be read (here: over the reader's limit) runs nothing:
// each of its images has a row that says why, and no copy is written; the
// other recipe's results are.
TEST_F(BatchWindow, ARecipeThatCannotBeReadIsReportedForEachOfItsImages) {
    const QString large = dir.filePath("large.recipe");
    vov_test::putFile(large, vov_test::oversizeRecipe());
    QSettings().setValue(_recipe_folder::kRecentListKey, QStringList{turn, large});
    const QString out = typedRoot.filePath("out");
    runBatch({turn, large}, [&](batchProcessingOptions& options) { typeFolder(options, out); });
    EXPECT_TRUE(told().isEmpty()) << "not complete";
    ASSERT_EQ(batchPrompts.reports.size(), 1u);
    const auto& rows = batchPrompts.reports[0].errors;
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].file, QDir(photos).filePath(QStringList{"a.jpg", "b.jpg", "c.jpg"}[i]));
        EXPECT_EQ(rows[i].message,
                  QString("The recipe '%1' is larger than 32 KiB, the most a recipe file may hold.").arg(large));
    }
    ASSERT_EQ(filesIn(out), (QStringList{"a.jpeg", "b.jpeg", "c.jpeg"}));
    EXPECT_EQ(vov_test::image_size(QDir(out).filePath("a.jpeg")), QSize(48, 64)) << "turned";
}

// A folder that can no longer take files once the batch runs (here handed to
// the batch as it stands): each image's row says so.
TEST_F(BatchWindow, AReadOnlyOutputFolderIsReportedAsNotWritable) {
    const QString readOnly = vov_test::readOnlyFolder(dir);
    _main_window_prompts::install(&prompts);
    prompts.batch_accepted = true;
    batchProcessingDlg::batchItem item;
    item.outputFolder = readOnly;
    item.recipePath = turn;
    item.images = {QDir(photos).filePath("a.jpg"), QDir(photos).filePath("b.jpg")};
    prompts.batch_items = {item};
    window->batchProcessing();
    ASSERT_EQ(prompts.reports.size(), 1u);
    const auto& errors = prompts.reports[0].errors;
    ASSERT_EQ(errors.size(), 2);
    for (int i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(errors[i].file, item.images[i]);
        EXPECT_EQ(errors[i].message, QString("The output folder '%1' is not writable.").arg(readOnly));
    }
}

// A camera raw file that crashes the raw library, among good photographs:
// its row names the decoder's end and the file, the others are written.
TEST_F(BatchWindow, AFileThatCrashesTheRawLibraryIsOneRowOfTheReport) {
    const QString crash = QDir(photos).filePath("crash.3fr");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(vov_test::found::raw_model_name_overflow()), crash));
    _main_window_prompts::install(&prompts);
    prompts.batch_accepted = true;
    batchProcessingDlg::batchItem item;
    item.outputFolder = dir.filePath("out");
    QDir().mkpath(item.outputFolder);
    item.recipePath = turn;
    item.images = {QDir(photos).filePath("a.jpg"), crash, QDir(photos).filePath("b.jpg")};
    prompts.batch_items = {item};
    window->batchProcessing();
    ASSERT_EQ(prompts.reports.size(), 1u);
    const auto& errors = prompts.reports[0].errors;
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].file, crash);
    EXPECT_EQ(errors[0].message,
              "The camera raw decoder stopped on the file '" + crash + "': killed by signal 6 (Aborted)");
    EXPECT_EQ(filesIn(item.outputFolder), (QStringList{"a.vav", "b.vav"}));
}


// Cancel after an image failed: one report says the batch was cancelled,
// how many results were written of how many, and lists the failure; a
// cancel without failures says the same in a message.
TEST_F(BatchWindow, ACancelledBatchTellsWhatItWroteAndTheFailuresSoFar) {
    const QString broken = QDir(photos).filePath("broken.jpg");
    vov_test::putFile(broken, "not a photograph");
    _main_window_prompts::install(&prompts);
    prompts.batch_accepted = true;
    vov_test::cancellingWriter writer;
    writer.at = "b";
    _batch_output_writer::install(&writer);
    struct Case {
        const char* what;
        QStringList images;
        bool failure;
    };
    const QStringList photographs{QDir(photos).filePath("a.jpg"), QDir(photos).filePath("b.jpg"),
                                  QDir(photos).filePath("c.jpg")};
    const Case cases[] = {
        {"after a failure", QStringList{broken} + photographs, true},
        {"without a failure", photographs, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = typedRoot.filePath(QString("out-%1").arg(c.failure));
        QDir().mkpath(out);
        batchProcessingDlg::batchItem item;
        item.outputFolder = out;
        item.recipePath = turn;
        item.images = c.images;
        prompts.batch_items = {item};
        prompts.clear();
        prompts.reports.clear();
        window->batchProcessing();

        const int written = int(filesIn(out).size());
        EXPECT_LT(written, 3);
        const QString summary =
            QString("Cancelled: %1 of %2 results were written.").arg(written).arg(c.images.size());
        if (c.failure) {
            EXPECT_TRUE(prompts.messages.empty());
            ASSERT_EQ(prompts.reports.size(), 1u);
            EXPECT_EQ(prompts.reports[0].summary, summary);
            ASSERT_EQ(prompts.reports[0].errors.size(), 1);
            EXPECT_EQ(prompts.reports[0].errors[0].file, broken);
        } else {
            EXPECT_TRUE(prompts.reports.empty());
            EXPECT_EQ(prompts.told(), std::vector<QString>{"1 Information: " + summary});
        }
    }
    _batch_output_writer::install(nullptr);
}

// A batch merge run by the same window behaves alike after a cancel.
TEST_F(BatchWindow, ACancelledBatchMergeTellsWhatItWrote) {
    _main_window_prompts::install(&prompts);
    const QString out = typedRoot.filePath("merged");
    QDir().mkpath(out);
    mergeHDROperation op;
    op.m_batch = true;
    op.m_output_folder = out;
    op.m_save_configuration.set_string("format", L"vav");
    const QList<QFileInfo> bracket = vov_test::write_jpeg_bracket(photos.toStdString());
    op.m_groups = {bracket, bracket};
    op.m_output_names = {"first", "second"};
    op._convert_params();
    const auto cancel = vov_test::cancel_at_first_percentage();
    window->mergeImage(op);
    QObject::disconnect(cancel);
    EXPECT_TRUE(prompts.reports.empty());
    EXPECT_EQ(prompts.told(), std::vector<QString>{"1 Information: Cancelled: 0 of 2 results were written."});
    EXPECT_TRUE(filesIn(out).isEmpty());
}

}  // namespace
