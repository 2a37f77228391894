// Pictures of the batch processing dialog with two recipes holding images,
// the recipe creation dialog over both histories, the Recipe menu open, the
// question about a removed output folder and the batch report after a
// cancel and after a full drive, drawn under Xvfb and saved as PNG files in
// the build folder for a look by eye; each must show drawn widgets.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

#include "core/recipes/recipe.h"
#include "editor/support/window_picture.h"
#include "ui/batch/batch_processing_dlg.h"
#include "ui/batch/batch_processing_error.h"
#include "ui/batch/batch_processing_options.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/dialogs/query_types.h"
#include "ui/recipes/recent_recipe.h"
#include "ui/recipes/recipe_create_dlg.h"
#include "vivirovar/meta/meta_adapter_history.h"

namespace {

// Parent handed to recipeCreateDlg; it offers both histories as slots, so the dialog has content
// to draw.
class historyOwner : public QWidget {
    Q_OBJECT
public slots:
    // Two fixed entries, the second a recipe nested in the history.
    QStringList getCurrentHistory() {
        return {"Brightness(0.500EV)/Contrast(1.200)", "Recipe (Rotate CW/Resize(50, 50, %))"};
    }
    // One history record with a time stamp and two operations, stored under tag "1".
    _meta_collection getOperationsHistory() {
        vov::image::_history_op record;
        record.set_datetime(L"2026:03:14 09:26:53");
        record.set_operations({L"Crop(10, 20, 3010, 2020, 4000, 3000)", L"Sharpness 2(0.400, 2.000pix)"});
        _meta_collection history;
        history.put_tag("1", vov::image::_meta_tag_write_history::create_tag(record));
        return history;
    }
};

// File dialog double for Add Images: the multi-file chooser returns whatever answer holds, so each
// click adds that list; the single-file chooser returns nothing.
struct pickedImages : _file_dialog_seam {
    QStringList answer;
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) const override {
        return QString();
    }
    QStringList get_open_file_names_in(QWidget*, const QString&, const QString&, const QString&,
                                       const QString&) const override {
        return answer;
    }
};

TEST(BatchRecipeScreenshotEnv, TheDialogsAndTheMenu) {
    // The pictures need a real window system, so the test stops unless the platform is xcb.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    registerQueryTypes();
    // Starts from empty settings, so the recent-recipe list holds only the two recipes written
    // below.
    QSettings().clear();
    QTemporaryDir dir;

    // Recent list of up to 10 recipes under the given settings key, with the actions created with
    // the list itself as their parent.
    _recent_recipe recipes(nullptr, 10, "Recipe/recentRecipeList");
    recipes.createRecentFileActions(&recipes);
    for (const char* name : {"Night city", "Portrait warm"}) {
        const QString path = dir.filePath(QString(name) + ".recipe");
        // Each recipe file holds a single step, Rotate CW.
        vov::image::_recipe(QVector<QString>{"Rotate CW"}).writefile(path);
        recipes.addRecentFile(path);
    }

    pickedImages files;
    _file_dialog_seam::install(&files);
    batchProcessingDlg batch(nullptr, recipes.getRecentRecipes());
    auto* add = batch.findChild<QPushButton*>("pushButtonAddImages");
    files.answer = {"/home/anna/Pictures/2026-03-14/IMG_0412.JPG", "/home/anna/Pictures/2026-03-14/IMG_0413.JPG",
                    "/home/anna/Pictures/2026-03-14/IMG_0414.JPG"};
    add->click();  // under the first recipe, selected at the start
    auto* tree = batch.findChild<QTreeWidget*>("treeWidget");
    tree->clearSelection();
    // Selects top-level row 3 alone before the second addition, so the next images are added to
    // that selection and not to the first recipe.
    tree->topLevelItem(3)->setSelected(true);
    files.answer = {"/home/anna/Pictures/night/DSC_1001.tif", "/home/anna/Pictures/night/DSC_1002.tif"};
    add->click();
    // The picture is saved only after both additions, so one image shows both recipes holding
    // images.
    vov_test::saveWindowPicture(batch, "batch_processing_dialog");
    batch.close();
    // Puts the default file dialogs back before the next dialogs are built.
    _file_dialog_seam::install(nullptr);

    historyOwner owner;
    recipeCreateDlg create(&owner, &recipes);
    vov_test::saveWindowPicture(create, "recipe_create_dialog");
    create.close();

    QMenu menu;
    menu.addActions(recipes.actions());
    // The menu takes the recent-recipe actions, and updateRecentFileActions fills them from the
    // list before the picture; the menu is placed at (40, 40).
    recipes.updateRecentFileActions();
    menu.move(40, 40);
    vov_test::saveWindowPicture(menu, "recipe_menu");
    menu.close();
    QSettings().clear();
}

// The real question box: its answers in order, the one pressed is the one
// taken, and Escape stops.
TEST(BatchRecipeScreenshotEnv, TheQuestionAboutARemovedOutputFolder) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    QSettings().clear();
    QTemporaryDir dir;
    // The parent folder is never made, so the stored output folder is a removed one.
    const QString removed = dir.filePath("removed drive/results");
    QSettings().setValue("Settings/Batch Output/Batch Output Folder", removed);
    batchProcessingOptions options(nullptr);

    QStringList answers;
    // Queues act for the next turn of the event loop: folderForRun opens a modal box and blocks,
    // and the timer fires inside that box's loop, where it records the button texts and then acts.
    const auto answer = [&](const std::function<void(QMessageBox&)>& act) {
        QTimer::singleShot(0, [&answers, act] {
            // At that moment the active modal widget is the question box.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            answers.clear();
            for (QAbstractButton* button : box->buttons()) answers << button->text();
            act(*box);
        });
    };
    // First run: saves the picture, then presses the default-folder answer, so folderForRun
    // returns the default folder.
    answer([](QMessageBox& box) {
        vov_test::saveWindowPicture(box, "batch_removed_folder_question");
        for (QAbstractButton* button : box.buttons())
            if (button->text() == "Use the Default Folder") button->click();
    });
    EXPECT_EQ(options.folderForRun(nullptr), batchProcessingOptions::defaultOutputFolder());
    EXPECT_EQ(answers.size(), 3);
    for (const char* text : {"Make It Again", "Use the Default Folder", "Cancel"})
        EXPECT_TRUE(answers.contains(text)) << text;

    // Second run: Escape ends the box as a cancel, so folderForRun returns an empty folder and the
    // removed folder is not made again.
    answer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_TRUE(options.folderForRun(nullptr).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(removed));
    QSettings().clear();
}

// The batch report after a cancel, and after a full drive stopped the batch.
TEST(BatchRecipeScreenshotEnv, TheReportAfterACancelAndAfterAFullDrive) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    {
        // The cancelled report: one failure, with the summary beside the OK button.
        batchProcessingError report(
            nullptr, {{"/home/anna/Pictures/2026-03-14/IMG_0411.JPG",
                       "Input file '/home/anna/Pictures/2026-03-14/IMG_0411.JPG' can't be opened"}});
        report.setSummary("Cancelled: 12 of 120 results were written.");
        vov_test::saveWindowPicture(report, "batch_report_cancelled");
    }
    const QString stopped = "No space is left on the drive: the batch stopped. Can't save file "
                            "'/media/anna/USB/results/DSC_1003.jpeg': No space left on device";
    const QString notProcessed = "Not processed: the batch stopped.";
    // The full-drive report: first the file that stopped the batch, then the two that were not
    // processed, each row with its own message.
    batchProcessingError report(nullptr, {{"/media/anna/USB/night/DSC_1003.tif", stopped},
                                          {"/media/anna/USB/night/DSC_1004.tif", notProcessed},
                                          {"/media/anna/USB/night/DSC_1005.tif", notProcessed}});
    report.setSummary("2 of 5 results were written.");
    vov_test::saveWindowPicture(report, "batch_report_full_drive");
}

}  // namespace

#include "batch_recipe_screenshot_test.moc"
