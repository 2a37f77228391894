// The Merge to HDR dialog on its own: collecting the custom series, naming
// the result from the shot numbers, grouping a folder into scenes, the
// white-balance rows of each tab, the command-line switches, drops, and the
// request it hands over on Merge. Files are empty files with chosen names.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/records/operation_lib.h"
#include "core/document/wb_type.h"
#include "editor/support/recording_modal_runner.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/merge/folder_dialog.h"
#include "ui/merge/merge_hdr_dlg.h"
#include "ui/recipes/q_tree_widget_recipe.h"

namespace {

// The "Add Images" dialog: answers the next scripted selection.
struct pickingFileDialog : _file_dialog_seam {
    // Answers are used front first, one per call; mutable because the overridden methods are
    // const.
    mutable std::vector<QStringList> answers;
    // The state the dialog hands in on each call, recorded before it is changed.
    mutable std::vector<QByteArray> states_given;
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) const override {
        return QString();
    }
    QStringList get_open_file_names(QWidget*, const QString&, const QString&, const QString&,
                                    QByteArray& state) const override {
        // Records what the dialog passed in before any answer rewrites it.
        states_given.push_back(state);
        // With no scripted answer the call looks cancelled and the state is left as it came.
        if (answers.empty()) return {};
        QStringList next = answers.front();
        answers.erase(answers.begin());
        // Even an empty answer rewrites the state to "state after ", so a later call can show
        // whether the dialog kept it.
        state = "state after " + next.join(',').toUtf8();
        return next;
    }
};

// Every test gets an empty settings store, the scripted file dialog and a runner that answers
// modal dialogs. Message boxes are logged as "title: text" and accepted, and the folder chooser is
// accepted as it stands. The mergeImage handler records the request and whether the dialog was
// still visible when it was sent.
class MergeDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog member is built before SetUp runs, so settings it reads on construction are
        // not affected by this clear.
        QSettings().clear();
        _file_dialog_seam::install(&files);
        runner.on_shown = [this](QDialog& dialog, QObject&) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                messages.push_back(box->windowTitle() + ": " + box->text());
                box->accept();
            } else if (qobject_cast<folderDialogMac*>(&dialog)) {
                dialog.accept();  // the start folder
            }
            // The scan's progress window closes by itself.
        };
        dialog.setModalRunner(runner);
        QObject::connect(&dialog, &MergeHDRDlg::mergeImage, [this](mergeHDROperation op) {
            visibleAtMerge = dialog.isVisible();
            merged = op;
        });
    }
    void TearDown() override {
        // Uninstalls the seam so no later test reaches this fixture's object after it is
        // destroyed.
        _file_dialog_seam::install(nullptr);
        QSettings().clear();
    }

    // Creates an empty file under the temporary folder and makes any subfolders a name like
    // "shots/a.jpg" needs. Called again for the same name it returns the same path, which the
    // tests use to rebuild expected strings.
    QString touch(const QString& name) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    QStringList touchAll(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) paths << touch(name);
        return paths;
    }
    template <class W>
    W* child(const char* name) {
        // Searches the dialog's whole child tree by object name; a miss is a non-fatal failure
        // that returns null.
        auto* w = dialog.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QStringList listed() {
        QStringList rows;
        auto* list = child<QListWidget>("customMergeList");
        for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
        return rows;
    }
    // Scene name: its files' names, in order.
    QStringList scenes() {
        QStringList out;
        auto* tree = child<QTreeWidgetRecipe>("batchMergeTree");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QStringList names;
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                names << QFileInfo(tree->topLevelItem(i)->child(j)->text(0)).fileName();
            // Rows read "scene name: file names", so one string checks a scene's name, its order
            // and its members.
            out << tree->topLevelItem(i)->text(0) + ": " + names.join(' ');
        }
        return out;
    }
    void addImages(const QStringList& paths) {
        // Queues the selection for the next file-dialog call, then clicks on whichever tab is
        // current.
        files.answers.push_back(paths);
        child<QPushButton>("addImagesButton")->click();
    }
    void addFolder(const QString& folder) {
        // Sets the folder the chooser starts in; the runner accepts the chooser, so this folder is
        // the one scanned.
        QSettings().setValue("Settings/MergeLastFolder", folder);
        // On the batch tab the same button adds a folder instead of images.
        child<QTabWidget>("tabWidget")->setCurrentIndex(1);
        child<QPushButton>("addImagesButton")->click();
    }
    void merge() {
        ASSERT_TRUE(child<QPushButton>("mergeButton")->isEnabled());
        child<QPushButton>("mergeButton")->click();
        ASSERT_TRUE(merged.has_value());
    }
    int comboRows() { return child<QComboBox>("comboWBType")->count(); }
    QString comboText() { return child<QComboBox>("comboWBType")->currentText(); }

    QTemporaryDir dir;
    pickingFileDialog files;
    recordingModalRunner runner;
    std::vector<QString> messages;
    MergeHDRDlg dialog{nullptr};
    std::optional<mergeHDROperation> merged;
    bool visibleAtMerge = true;
};

TEST_F(MergeDialog, StartsOnTheCustomTabWithNothingToMerge) {
    EXPECT_EQ(dialog.windowTitle(), "Merge to HDR");
    EXPECT_EQ(child<QTabWidget>("tabWidget")->currentIndex(), 0);
    // The custom tab offers three white-balance rows: Default, As shot and Manual.
    EXPECT_EQ(comboRows(), 3);
    EXPECT_FALSE(child<QPushButton>("mergeButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("settingsButton")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("alignCheck")->isChecked());  // the default
}

TEST_F(MergeDialog, TheCustomNameComesFromTheShotNumbers) {
    addImages(touchAll({"a_0012.tif", "a_0010.tif", "a_0011.tif"}));
    // Rows keep the selection's order; they are not sorted.
    EXPECT_EQ(listed(), (QStringList{"a_0012.tif", "a_0010.tif", "a_0011.tif"}));
    merge();
    // The name spans the lowest and highest shot numbers, 0010 to 0012, whatever the order of the
    // rows.
    EXPECT_EQ(merged->getCustomFileName(), "hdr-0010-0012");
    EXPECT_FALSE(merged->isBatchMerge());
    // The dialog is hidden before the request is sent.
    EXPECT_FALSE(visibleAtMerge);
    ASSERT_EQ(merged->get_operation_list().size(), 1);
    EXPECT_EQ(merged->get_operation_list()[0].get_name_driver(), "mergetohdr");

    MergeHDRDlg again(nullptr);
    again.setModalRunner(runner);
    std::optional<mergeHDROperation> second;
    QObject::connect(&again, &MergeHDRDlg::mergeImage, [&](mergeHDROperation op) { second = op; });
    again.setCustomSourceImages(touchAll({"a_0012.tif", "a_0010.tif", "notes.tif"}));
    again.findChild<QPushButton*>("mergeButton")->click();
    ASSERT_TRUE(second.has_value());
    // One file without a shot number, notes.tif, is enough to leave the name as Undefined.
    EXPECT_EQ(second->getCustomFileName(), "Undefined");
}

TEST_F(MergeDialog, NewFilesMustShareOneExtension) {
    // The extension check ignores case, so jpg and JPG count as one extension.
    addImages(touchAll({"x.jpg", "y.JPG"}));
    EXPECT_EQ(listed(), (QStringList{"x.jpg", "y.JPG"}));
    EXPECT_TRUE(messages.empty());
    child<QPushButton>("removeAllButton")->click();

    addImages(touchAll({"x.jpg", "y.tif"}));
    // A mixed selection is refused whole, with one message.
    EXPECT_TRUE(listed().isEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "File extensions: Please use files of the same extension");
    EXPECT_FALSE(child<QPushButton>("mergeButton")->isEnabled());

    // Only the new selection is compared.
    addImages(touchAll({"x.jpg"}));
    // Each selection is checked alone, so adding one at a time can leave mixed extensions in the
    // list.
    addImages(touchAll({"z.tif"}));
    EXPECT_EQ(listed(), (QStringList{"x.jpg", "z.tif"}));
    EXPECT_EQ(messages.size(), 1u);

    // An unsupported file refuses the whole selection.
    addImages(touchAll({"w.jpg", "notes.txt"}));
    // The refused selection leaves the rows already listed untouched.
    EXPECT_EQ(listed(), (QStringList{"x.jpg", "z.tif"}));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Warning: Unsupported file types");
}

// Names typed in the file dialog come as they were typed, a JPEG under the
// camera raw filter included (chosenFiles); one that names no file is said,
// and nothing of that selection is added.
TEST_F(MergeDialog, TypedNamesAreTakenOrTheMissingOnesSaid) {
    addImages(touchAll({"IMG_0003.jpg", "IMG_0004.jpg"}));
    EXPECT_EQ(listed(), (QStringList{"IMG_0003.jpg", "IMG_0004.jpg"}));
    EXPECT_TRUE(messages.empty());

    const QString missing = dir.filePath("IMG_0009.jpg");
    addImages({touch("IMG_0005.jpg"), missing});
    // A single missing name keeps the existing file IMG_0005.jpg out as well.
    EXPECT_EQ(listed(), (QStringList{"IMG_0003.jpg", "IMG_0004.jpg"}));
    ASSERT_EQ(messages.size(), 1u);
    // The missing path is reported with native separators.
    EXPECT_EQ(messages[0], "Warning: These files were not found, so none of the chosen files was added:\n\n" +
                               QDir::toNativeSeparators(missing));
}

TEST_F(MergeDialog, TheFileDialogStateRoundTrips) {
    addImages(touchAll({"x.jpg"}));
    // An empty selection still lets the seam rewrite the state to "state after ", so the equality
    // below shows the dialog ignores the state of a cancelled pick.
    files.answers.push_back({});  // cancelled: the state stays
    child<QPushButton>("addImagesButton")->click();
    addImages(touchAll({"y.jpg"}));
    ASSERT_EQ(files.states_given.size(), 3u);
    EXPECT_TRUE(files.states_given[0].isEmpty());
    // touch is called again only to get the same path back; the file already exists.
    EXPECT_EQ(files.states_given[1], QByteArray("state after ") + touch("x.jpg").toUtf8());
    EXPECT_EQ(files.states_given[2], files.states_given[1]);
    // The setting keeps the state returned by the last pick that was not cancelled.
    EXPECT_EQ(QSettings().value("Settings/mergeFileState").toByteArray(),
              QByteArray("state after ") + touch("y.jpg").toUtf8());
}

TEST_F(MergeDialog, RemoveTakesTheCurrentRowAndItsFile) {
    addImages(touchAll({"a.jpg", "b.jpg", "c.jpg"}));
    child<QListWidget>("customMergeList")->setCurrentRow(1);
    child<QPushButton>("removeButton")->click();
    EXPECT_EQ(listed(), (QStringList{"a.jpg", "c.jpg"}));
    merge();
    // The request's files follow the list, so the removed row's file is gone from it too.
    ASSERT_EQ(merged->m_files.size(), 2);
    EXPECT_EQ(merged->m_files[1].fileName(), "c.jpg");
}

TEST_F(MergeDialog, AFolderIsGroupedIntoScenesInNameOrder) {
    // Three shots per scene come from the stored setting.
    QSettings().setValue(folderDialog::kShotsPerSceneKey, 3);
    touchAll({"shots/a_0001.jpg", "shots/a_0002.jpg", "shots/a_0003.jpg", "shots/a_0004.jpg", "shots/a_0005.jpg",
              "shots/a_0006.jpg", "shots/a_0007.jpg", "shots/notes.txt"});
    addFolder(dir.filePath("shots"));
    // Seven images in name order make groups of 3, 3 and 1, notes.txt is skipped, and each name
    // spans the first and last shot numbers in its group.
    EXPECT_EQ(scenes(), (QStringList{"hdr-0001-0003: a_0001.jpg a_0002.jpg a_0003.jpg",
                                     "hdr-0004-0006: a_0004.jpg a_0005.jpg a_0006.jpg",
                                     "hdr-0007-0007: a_0007.jpg"}));
    EXPECT_EQ(QSettings().value("Settings/MergeLastFolder").toString(), dir.filePath("shots"));

    // "Remove All" restarts the numbering of unnamed scenes.
    child<QPushButton>("removeAllButton")->click();
    EXPECT_TRUE(scenes().isEmpty());
    EXPECT_FALSE(child<QPushButton>("mergeButton")->isEnabled());
    touchAll({"plain/pa.jpg", "plain/pb.jpg", "plain/pc.jpg", "plain/pd.jpg", "plain/pe.jpg", "plain/pf.jpg",
              "plain/pg.jpg"});
    addFolder(dir.filePath("plain"));
    // Files without shot numbers get SceneN names, counting from 1 again after Remove All.
    EXPECT_EQ(scenes(), (QStringList{"Scene1: pa.jpg pb.jpg pc.jpg", "Scene2: pd.jpg pe.jpg pf.jpg", "Scene3: pg.jpg"}));
    // A second folder goes on counting.
    touchAll({"more/qa.jpg"});
    addFolder(dir.filePath("more"));
    EXPECT_EQ(scenes().last(), "Scene4: qa.jpg");
}

TEST_F(MergeDialog, AStoredShotCountTheChooserCannotGiveGroupsByTwo) {
    // Stored counts of 0, −1 and 1000 each fall back to scenes of two files.
    for (const QVariant& stored : {QVariant(0), QVariant(-1), QVariant(1000)}) {
        SCOPED_TRACE(stored.toString().toStdString());
        child<QTabWidget>("tabWidget")->setCurrentIndex(1);
        // Clearing the tree first restarts the numbering, so every case expects Scene1 and Scene2.
        child<QPushButton>("removeAllButton")->click();
        touchAll({"z/p1.jpg", "z/p2.jpg", "z/p3.jpg"});
        QSettings().setValue("Settings/MergeLastFolder", dir.filePath("z"));
        // The value arrives from outside once the chooser has been accepted
        // (accepting stores the chooser's own field).
        runner.on_shown = [&](QDialog& d, QObject&) {
            if (!qobject_cast<folderDialogMac*>(&d)) return;
            d.accept();
            QSettings().setValue(folderDialog::kShotsPerSceneKey, stored);
        };
        child<QPushButton>("addImagesButton")->click();
        EXPECT_EQ(scenes(), (QStringList{"Scene1: p1.jpg p2.jpg", "Scene2: p3.jpg"}));
    }
}

TEST_F(MergeDialog, MergeTakesTheCheckedScenesWithTheirNames) {
    QSettings().setValue(folderDialog::kShotsPerSceneKey, 2);
    touchAll({"s/a_0001.jpg", "s/a_0002.jpg", "s/a_0003.jpg", "s/a_0004.jpg", "s/a_0005.jpg", "s/a_0006.jpg"});
    QTemporaryDir out;
    QSettings().setValue("Settings/MergeOutputFolder", out.path());
    addFolder(dir.filePath("s"));
    auto* tree = child<QTreeWidgetRecipe>("batchMergeTree");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    // A click on the first scene's box unchecks it and its files.
    QTreeWidgetItem* first = tree->topLevelItem(0);
    // The dialog reacts to the click signal rather than to the check state, so the test sets the
    // box and then emits the click itself.
    first->setCheckState(0, Qt::Unchecked);
    emit tree->itemClicked(first, 0);
    // The second scene keeps one file.
    tree->topLevelItem(1)->child(0)->setCheckState(0, Qt::Unchecked);
    emit tree->itemClicked(tree->topLevelItem(1)->child(0), 0);
    merge();
    EXPECT_TRUE(merged->isBatchMerge());
    // Unchecked scenes are left out, and a partly unchecked scene keeps the name of its full
    // range, hdr-0003-0004, though only a_0004 goes.
    EXPECT_EQ(merged->getOutputFileNames(), (QList<QString>{"hdr-0003-0004", "hdr-0005-0006"}));
    ASSERT_EQ(merged->m_groups.size(), 2);
    EXPECT_EQ(merged->m_groups[0].size(), 1);
    EXPECT_EQ(merged->m_groups[0][0].fileName(), "a_0004.jpg");
    EXPECT_EQ(merged->m_groups[1].size(), 2);
    // The output folder is the one stored in settings.
    EXPECT_EQ(merged->m_output_folder, out.path());
}

TEST_F(MergeDialog, RemovingAScenesLastFileRemovesTheScene) {
    QSettings().setValue(folderDialog::kShotsPerSceneKey, 2);
    touchAll({"r/a_0001.jpg", "r/a_0002.jpg", "r/a_0003.jpg"});
    addFolder(dir.filePath("r"));
    auto* tree = child<QTreeWidgetRecipe>("batchMergeTree");
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    child<QPushButton>("removeButton")->click();
    // Removing a file keeps the scene's name, so hdr-0001-0002 now holds only a_0002.
    EXPECT_EQ(scenes(), (QStringList{"hdr-0001-0002: a_0002.jpg", "hdr-0003-0003: a_0003.jpg"}));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    child<QPushButton>("removeButton")->click();
    // Removing a scene's last file removes the scene from the tree.
    EXPECT_EQ(scenes(), (QStringList{"hdr-0003-0003: a_0003.jpg"}));
    merge();
    EXPECT_EQ(merged->getOutputFileNames(), (QList<QString>{"hdr-0003-0003"}));
}

TEST_F(MergeDialog, TheBatchTabNeverCarriesAManualWhiteBalance) {
    // On the custom tab the switch selects the Manual row.
    dialog.setPresetArguments({"/wb_manual"});
    EXPECT_EQ(comboText(), "Manual");
    child<QTabWidget>("tabWidget")->setCurrentIndex(1);
    // The batch tab offers two rows and no Manual, and changing tab resets the choice to Default.
    EXPECT_EQ(comboRows(), 2);
    EXPECT_EQ(comboText(), "Default");
    EXPECT_TRUE(child<QPushButton>("settingsButton")->isEnabled());
    EXPECT_EQ(child<QPushButton>("addImagesButton")->text(), "Add Folder");
    // Given on the batch tab, the switch finds no row to take.
    dialog.setPresetArguments({"/wb_manual"});
    // With no Manual row on this tab the switch leaves Default in place.
    EXPECT_EQ(comboText(), "Default");

    touchAll({"m/a_0001.jpg", "m/a_0002.jpg"});
    addFolder(dir.filePath("m"));
    dialog.show();
    merge();
    EXPECT_TRUE(merged->isBatchMerge());
    EXPECT_EQ(merged->getWBType(), vov::ui::common_types::WB_DEFAULT);
    // The request carries the default white balance both as its type and as wb_type 0 in the
    // operation's parameters.
    EXPECT_EQ(merged->get_operation_list()[0].get_parameters().get_int("wb_type"), 0);
}

TEST_F(MergeDialog, ATabChangeResetsTheWhiteBalanceToDefault) {
    child<QComboBox>("comboWBType")->setCurrentIndex(1);
    child<QTabWidget>("tabWidget")->setCurrentIndex(1);
    child<QTabWidget>("tabWidget")->setCurrentIndex(0);
    EXPECT_EQ(comboRows(), 3);
    EXPECT_EQ(comboText(), "Default");
    EXPECT_EQ(child<QPushButton>("addImagesButton")->text(), "Add Images");
    EXPECT_FALSE(child<QPushButton>("settingsButton")->isEnabled());
    // The reset to Default is also written back to the stored custom choice.
    EXPECT_EQ(QSettings().value("Settings/CustomMergeWBType").toInt(), 0);
}

TEST_F(MergeDialog, SwitchesApplyInOrderAndKeepTheShowEventAway) {
    QSettings().setValue("Settings/CustomMergeWBType", 1);
    // Switches apply left to right: /wb_default overrides /wb_manual, /align_source_off unchecks
    // alignment, and the unknown switch changes nothing the test checks.
    dialog.setPresetArguments({"/wb_manual", "/align_source_off", "/unknown", "/wb_default"});
    dialog.show();
    // The stored row 1, As shot, would otherwise be restored on show; the switches win.
    EXPECT_EQ(comboText(), "Default");
    EXPECT_FALSE(child<QCheckBox>("alignCheck")->isChecked());
    EXPECT_FALSE(QSettings().value("Settings/MergeAlign").toBool());
}

TEST_F(MergeDialog, TheShowEventRestoresTheRememberedRow) {
    struct Case {
        QVariant stored;
        const char* shown;
    };
    // Stored 2 and 1 select Manual and As shot; 7 and −1 name no row and fall back to Default.
    for (const Case& c : {Case{2, "Manual"}, Case{1, "As shot"}, Case{7, "Default"}, Case{-1, "Default"}}) {
        SCOPED_TRACE(c.shown);
        QSettings().setValue("Settings/CustomMergeWBType", c.stored);
        MergeHDRDlg fresh(nullptr);
        fresh.show();
        EXPECT_EQ(fresh.findChild<QComboBox*>("comboWBType")->currentText(), c.shown);
        fresh.close();
    }
}

TEST_F(MergeDialog, DropsAreTakenOnTheCustomTabOnly) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(touch("d1.jpg")), QUrl::fromLocalFile(touch("d2.jpg")),
                  QUrl::fromLocalFile(touch("readme.txt")), QUrl("http://example.org/d3.jpg")});
    child<QTabWidget>("tabWidget")->setCurrentIndex(1);
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &refused);
    // On the batch tab a drag is not even accepted.
    EXPECT_FALSE(refused.isAccepted());

    child<QTabWidget>("tabWidget")->setCurrentIndex(0);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &drop);
    // Unlike the Add Images dialog, a drop skips the text file and the remote URL and keeps the
    // two images.
    EXPECT_EQ(listed(), (QStringList{"d1.jpg", "d2.jpg"}));
    EXPECT_TRUE(child<QPushButton>("mergeButton")->isEnabled());
}

TEST_F(MergeDialog, CancelClosesWithoutARequest) {
    addImages(touchAll({"a.jpg"}));
    dialog.show();
    child<QPushButton>("cancelButton")->click();
    EXPECT_FALSE(dialog.isVisible());
    // Cancel sends no merge request.
    EXPECT_FALSE(merged.has_value());
}

TEST_F(MergeDialog, AnUnknownTabIsAProgrammingError) {
    // Only tabs 0 and 1 exist; calling the slot directly with index 2 throws a logic error.
    EXPECT_THROW(dialog.on_tabWidget_currentChanged(2), vov::_brxerror_logic);
}

}  // namespace
