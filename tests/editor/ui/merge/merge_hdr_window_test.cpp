// The Merge to HDR dialog in the real window: what start-up arguments and
// "/autorun_merge" do, a custom merge that becomes the document, and a batch
// merge that writes one file per scene in the remembered format and folder
// (typed or browsed) and reports the scenes that failed.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "editor/support/main_window_fixture.h"
#include "editor/support/merge_brackets.h"
#include "editor/support/merging_prompts.h"
#include "support/command.h"
#include "ui/merge/folder_dialog.h"
#include "ui/merge/merge_hdr_dlg.h"
#include "ui/merge/merge_settings_dlg.h"

namespace {

// Fixture that runs the real main window with every dialog, message and report going to `merging`.
// Tests script each dialog through `merging.dialogs.on_shown` and then read back what was shown.
class MergeWindow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The recorder is installed after the base set-up and before any test starts the window,
        // so every dialog the merge opens goes to the scripted `on_shown` rather than waiting for
        // a user.
        _main_window_prompts::install(&merging);
    }
    // Three exposures "<prefix>0.jpg" to "<prefix>2.jpg".
    QStringList bracket(const std::string& prefix, const QString& folder = QString()) {
        // An empty folder means the fixture's temporary folder. `mkpath` makes a named one such as
        // "brackets" when it is missing, so several brackets can share one source folder, as the
        // batch test needs.
        const QString where = folder.isEmpty() ? dir.path() : folder;
        QDir().mkpath(where);
        QStringList paths;
        // Each frame is 48 by 32, the size the tests later check as width 48 and as the EXR data
        // window (0 0) - (47 31).
        for (const QFileInfo& file : vov_test::write_jpeg_bracket(where.toStdString(), 48, 32, prefix))
            paths << file.absoluteFilePath();
        return paths;
    }
    // Collects the texts of the custom tab's file list. The first test compares them with bare
    // names such as "a.jpg", so the list shows file names, not full paths.
    static QStringList rows(QDialog& dialog) {
        QStringList out;
        auto* list = dialog.findChild<QListWidget*>("customMergeList");
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    // Shared by every scripted dialog in a test; its call count, messages and reports are what the
    // assertions read.
    mergingPrompts merging;
};

// Two image paths after the program name open the dialog once with both files listed. Cancelling
// it leaves no document, so the current file name stays empty.
TEST_F(MergeWindow, TwoImageArgumentsOpenTheDialogWithBoth) {
    const QString a = jpeg("a.jpg"), b = jpeg("b.jpg");
    QStringList shown;
    merging.dialogs.on_shown = [&](QDialog& dialog, QObject&) {
        shown = rows(dialog);
        dialog.findChild<QPushButton*>("cancelButton")->click();
    };
    EXPECT_TRUE(window->startWithArguments({"arozezor", a, b}, 1));
    EXPECT_EQ(merging.dialogs.calls, 1);
    EXPECT_EQ(shown, (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(window->currentFileName().isEmpty());
}

// The new document is named after the first and last shot numbers. Prefix "IMG_000" writes
// IMG_0000 to IMG_0002, which gives "hdr-0000-0002".
TEST_F(MergeWindow, ACustomMergeOpensANewDocumentNamedAfterTheShots) {
    QStringList args{"arozezor"};
    args << bracket("IMG_000");
    merging.dialogs.on_shown = [&](QDialog& dialog, QObject&) {
        dialog.findChild<QPushButton*>("mergeButton")->click();
    };
    EXPECT_TRUE(window->startWithArguments(args, 1));
    EXPECT_EQ(merging.dialogs.calls, 1);
    EXPECT_TRUE(merging.messages.empty());
    EXPECT_EQ(window->currentFileName(), "hdr-0000-0002");
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(window->getImageWidthHeight().value("width").toInt(), 48);
}

// With "/autorun_merge" the dialog is never shown (0 calls), yet the merge still runs: the bracket
// IMG_0010 to IMG_0012 becomes "hdr-0010-0012".
TEST_F(MergeWindow, AutorunMergesWithoutWaitingForTheUser) {
    QStringList args{"arozezor"};
    args << bracket("IMG_001") << "/wb_as_shot" << "/autorun_merge";
    EXPECT_TRUE(window->startWithArguments(args, 1));
    EXPECT_EQ(merging.dialogs.calls, 0);
    EXPECT_EQ(window->currentFileName(), "hdr-0010-0012");
}

// Nine files split three to a scene: two real brackets and a third scene whose frames cannot be
// read. Two EXR files and one report with one error are expected.
TEST_F(MergeWindow, ABatchMergeWritesOneFilePerSceneAndReportsFailures) {
    ASSERT_TRUE(vov_test::have_tool("exrheader")) << "exrheader (openexr) is needed";
    const QString source = dir.filePath("brackets");
    bracket("IMG_000", source);
    bracket("IMG_001", source);
    // A third scene whose frames are no pictures.
    for (const char* name : {"IMG_0020.jpg", "IMG_0021.jpg", "IMG_0022.jpg"})
        std::ofstream((source + "/" + name).toStdString()) << "not a picture";
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));

    // The stored values drive the batch. The source folder is where the folder chooser opens, 3
    // shots per scene splits the nine files into three scenes, and the EXR options are read when
    // that format is chosen.
    QSettings settings;
    settings.setValue("Settings/MergeOutputFolder", out);
    settings.setValue("Settings/MergeLastFolder", source);
    settings.setValue(folderDialog::kShotsPerSceneKey, 3);
    settings.setValue("Settings/MergeOutput/exr/format", 1);       // lossless
    settings.setValue("Settings/MergeOutput/exr/compression", 1);  // zip

    // The handler works out which dialog is showing from its type. On the batch tab (index 1),
    // "Add images" opens the folder chooser, which accepts the source folder; Settings then picks
    // EXR. Merge is clicked last, so the scenes and the format are both set when it runs.
    merging.dialogs.on_shown = [&](QDialog& dialog, QObject&) {
        if (qobject_cast<folderDialogMac*>(&dialog)) {
            dialog.accept();
        } else if (qobject_cast<MergeSettingsDlg*>(&dialog)) {
            // OpenEXR chosen and accepted.
            auto* formats = dialog.findChild<QComboBox*>("comboFileType");
            formats->setCurrentIndex(formats->findData(int(FT_EXR)));
            dialog.findChild<QPushButton*>("buttonOk")->click();
        } else if (qobject_cast<MergeHDRDlg*>(&dialog)) {
            dialog.findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
            dialog.findChild<QPushButton*>("addImagesButton")->click();
            dialog.findChild<QPushButton*>("settingsButton")->click();
            dialog.findChild<QPushButton*>("mergeButton")->click();
        }
    };
    window->mergeImage();

    // Each readable scene gives one file, checked through its EXR header for zip compression and a
    // 48 by 32 data window.
    for (const char* name : {"hdr-0000-0002.exr", "hdr-0010-0012.exr"}) {
        SCOPED_TRACE(name);
        const QString path = out + "/" + name;
        ASSERT_TRUE(QFile::exists(path));
        const auto header = vov_test::run_command("exrheader '" + path.toStdString() + "'");
        EXPECT_EQ(header.status, 0);
        EXPECT_NE(header.out.find("zip"), std::string::npos) << header.out;
        EXPECT_NE(header.out.find("(0 0) - (47 31)"), std::string::npos) << header.out;
    }
    // Only two files exist, so the unreadable scene wrote nothing, not even a partial file.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);
    ASSERT_EQ(merging.reports.size(), 1u);
    EXPECT_EQ(merging.reports[0].title, "Merge to HDR report");
    ASSERT_EQ(merging.reports[0].errors.size(), 1);
}

// A folder typed into the output settings and confirmed with OK receives
// the scenes, made when missing ("~" is the home folder), and the message at
// the end names it; a relative one is refused there, and nothing is merged
// into a folder the user did not ask for.
TEST_F(MergeWindow, ATypedOutputFolderReceivesTheScenes) {
    const QString source = dir.filePath("brackets");
    bracket("IMG_000", source);
    // An empty `written` marks a case whose folder the settings dialog refuses.
    struct Case {
        const char* what;
        QString typed;
        QString written;  // empty: refused
    };
    const Case cases[] = {
        {"a missing folder", dir.filePath("made/for/merges"), dir.filePath("made/for/merges")},
        {"a folder below home", "~/typed-merges", QDir::homePath() + "/typed-merges"},
        {"a relative folder", "typed-relative", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSettings settings;
        // Removing the stored folder makes the typed text the only source of the output folder,
        // and each case starts without the previous case's folder.
        settings.remove("Settings/MergeOutputFolder");
        settings.setValue("Settings/MergeLastFolder", source);
        settings.setValue(folderDialog::kShotsPerSceneKey, 3);
        // Messages and reports are cleared separately before each case, so the single-message
        // checks see only this case.
        merging.clear();
        merging.reports.clear();
        bool refused = false;
        merging.dialogs.on_shown = [&](QDialog& dialog, QObject&) {
            if (qobject_cast<folderDialogMac*>(&dialog)) {
                dialog.accept();
            } else if (qobject_cast<MergeSettingsDlg*>(&dialog)) {
                auto* field = dialog.findChild<QLineEdit*>("editOutputFolder");
                field->selectAll();
                QTest::keyClicks(field, c.typed);
                dialog.findChild<QPushButton*>("buttonOk")->click();
                // When OK refuses the folder, the settings dialog stays visible. Its cancel button
                // is then clicked, and the main dialog is cancelled below, so nothing is merged.
                refused = dialog.isVisible();
                if (refused) dialog.findChild<QPushButton*>("puttonCancel")->click();
            } else if (qobject_cast<MergeHDRDlg*>(&dialog)) {
                dialog.findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
                dialog.findChild<QPushButton*>("addImagesButton")->click();
                dialog.findChild<QPushButton*>("settingsButton")->click();
                // `refused` is already set here, because the Settings click returns only after the
                // scripted settings dialog has been handled.
                dialog.findChild<QPushButton*>(refused ? "cancelButton" : "mergeButton")->click();
            }
        };
        window->mergeImage();

        EXPECT_TRUE(merging.reports.empty());
        // Checked in every case: no merged file may fall back into the default folder.
        EXPECT_TRUE(QDir(MergeSettingsDlg::defaultOutputFolder()).entryList({"hdr-*"}, QDir::Files).isEmpty())
            << "nothing in the default folder";
        if (c.written.isEmpty()) {
            EXPECT_TRUE(refused);
            ASSERT_EQ(merging.messages.size(), 1u);
            EXPECT_EQ(merging.messages[0].icon, QMessageBox::Warning);
            EXPECT_TRUE(merging.messages[0].text.contains("is not a full path"))
                << merging.messages[0].text.toStdString();
            // The refused relative name must not have been made below the current folder.
            EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(c.typed)));
            continue;
        }
        EXPECT_FALSE(refused);
        // Only the first scene's number range is checked; the extension is left open because no
        // format is stored in this test.
        EXPECT_EQ(QDir(c.written).entryList({"hdr-0000-0002.*"}, QDir::Files).size(), 1);
        ASSERT_EQ(merging.messages.size(), 1u);
        EXPECT_EQ(merging.messages[0].text,
                  "Merge to HDR complete!\n\nThe merged images are in '" + c.written + "'.");
    }
}

}  // namespace
