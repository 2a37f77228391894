// The batch merge's output settings (folder, browsed to or typed, format and
// the format's own options, remembered between uses), the folder a merge
// about to start takes, and the source folder chooser with its
// shots-per-scene field.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <vector>

#include <gtest/gtest.h>

#include "core/files/supported_file_formats.h"
#include "editor/support/output_settings_fixture.h"
#include "editor/support/recording_modal_runner.h"
#include "editor/support/recording_prompts.h"
#include "editor/support/unusable_folders.h"
#include "ui/merge/folder_dialog.h"
#include "ui/merge/merge_settings_dlg.h"
#include "ui/window/main_window_prompts.h"

namespace {

// Finds a push button by its visible text, returning nullptr when none matches. The EXR options
// dialog is driven through its "OK" and "Cancel" texts.
QPushButton* buttonReading(QWidget& dialog, const QString& text) {
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

class MergeSettings : public vov_test::OutputSettingsTest {
protected:
    static QString folderOf(MergeSettingsDlg& dialog) {
        return dialog.findChild<QLineEdit*>("editOutputFolder")->text();
    }
    static QComboBox* formats(MergeSettingsDlg& dialog) { return dialog.findChild<QComboBox*>("comboFileType"); }
};

// With nothing stored, the folder is the Documents location plus "/REV Arozezor/", trailing slash
// included. The format list matches `_supported_file_formats` for merge output in the same order,
// and each item's data is the type enum as an int.
TEST_F(MergeSettings, AFreshHomeShowsDocumentsAndTheFirstFormat) {
    MergeSettingsDlg dialog(MT_BATCH, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Merge to HDR Options");
    const QString documents =
        QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(folderOf(dialog), documents + "/REV Arozezor/");
    EXPECT_EQ(dialog.getOutputFolder(), documents + "/REV Arozezor/");

    _supported_file_formats table(FA_MERGE_OUTPUT, FT_NONE);
    const auto types = table.get_file_types();
    ASSERT_FALSE(types.isEmpty());
    ASSERT_EQ(formats(dialog)->count(), types.size());
    EXPECT_EQ(formats(dialog)->currentIndex(), 0);
    EXPECT_EQ(formats(dialog)->currentText(), types.first().name);
    for (int i = 0; i < types.size(); ++i) EXPECT_EQ(formats(dialog)->itemData(i).toInt(), int(types[i].type));
}

// Browse stores the folder at once: the dialog is cancelled afterwards, yet the next dialog and
// `folderForRun` both see it.
TEST_F(MergeSettings, ABrowsedFolderIsRememberedAtOnce) {
    QTemporaryDir browsed;
    files.answer = browsed.path();
    {
        MergeSettingsDlg dialog(MT_BATCH, nullptr);
        dialog.findChild<QPushButton*>("buttonBrowse")->click();
        EXPECT_EQ(folderOf(dialog), browsed.path());
        // With no folder stored, Browse opens at the current folder.
        EXPECT_EQ(files.folder, QDir::currentPath());  // nothing stored yet: the current folder
        dialog.findChild<QPushButton*>("puttonCancel")->click();
    }
    MergeSettingsDlg nextMerge(MT_BATCH, nullptr);
    EXPECT_EQ(nextMerge.getOutputFolder(), browsed.path());
    EXPECT_EQ(MergeSettingsDlg::folderForRun(nullptr), browsed.path());

    // A cancelled Browse changes nothing.
    files.answer.clear();
    nextMerge.findChild<QPushButton*>("buttonBrowse")->click();
    EXPECT_EQ(files.folder, browsed.path());
    EXPECT_EQ(nextMerge.getOutputFolder(), browsed.path());
}

// A folder typed into the field and confirmed with OK is where the next
// batch merge writes, by the batch's rules: "~" is the home folder, a
// missing one is made; one that is relative or cannot take files is told
// and keeps the dialog open, with nothing stored. Cancel stores nothing.
TEST_F(MergeSettings, ATypedFolderIsKeptOnOkOnceItCanTakeFiles) {
    // Warnings from a refused folder are captured by `prompts` instead of opening message boxes.
    promptRecorder prompts;
    _main_window_prompts::install(&prompts);
    QTemporaryDir dir(QDir::tempPath() + "/merge-settings-XXXXXX");
    struct Case {
        const char* what;
        QString typed;
        const char* problem;  // empty: kept
        QString kept = {};    // what is kept, when not the folder as typed
    };
    // Cases with an empty `problem` are kept. `unusableFolders` adds one case per folder that
    // cannot take files, each with its own warning text.
    std::vector<Case> cases = {
        {"a folder that exists", dir.path(), ""},
        {"a folder made with its parents", dir.filePath("new/merged"), ""},
        {"a folder below home", "~/merged-results", "", QDir::homePath() + "/merged-results"},
        {"a relative folder", "merge-settings-relative",
         "The output folder '%1' is not a full path: begin it with '/', or with '~' for your home folder."}};
    for (const auto& unusable : vov_test::unusableFolders(dir))
        cases.push_back({unusable.what, unusable.path, unusable.problem});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty settings, so the check below that no key exists after a
        // refusal is meaningful.
        QSettings().clear();
        prompts.clear();
        MergeSettingsDlg dialog(MT_BATCH, nullptr);
        dialog.show();
        auto* field = dialog.findChild<QLineEdit*>("editOutputFolder");
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        // Before OK the typed text is returned unchanged; "~" is expanded only when OK keeps the
        // folder.
        EXPECT_EQ(dialog.getOutputFolder(), c.typed);
        dialog.findChild<QPushButton*>("buttonOk")->click();
        // An empty problem string means OK must accept the folder, make it and store it.
        if (!*c.problem) {
            // `kept` is empty unless the stored folder differs from the text, as for
            // "~/merged-results", which becomes the home path plus "/merged-results".
            const QString kept = c.kept.isEmpty() ? c.typed : c.kept;
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_TRUE(QFileInfo(kept).isDir());
            EXPECT_EQ(QSettings().value("Settings/MergeOutputFolder").toString(), kept);
            EXPECT_EQ(MergeSettingsDlg(MT_BATCH, nullptr).getOutputFolder(), kept) << "shown next time";
            EXPECT_EQ(MergeSettingsDlg::folderForRun(nullptr), kept) << "taken by the next merge";
            continue;
        }
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // `told` renders each message as "<icon number> <title>: <text>", with the typed text put
        // in for "%1" of the problem.
        EXPECT_EQ(prompts.told(), std::vector<QString>{QString("%1 Warning: %2")
                                                         .arg(int(QMessageBox::Warning))
                                                         .arg(QString(c.problem).arg(c.typed))});
        // A refused folder leaves the settings empty.
        EXPECT_TRUE(QSettings().allKeys().isEmpty());
        // The relative name is never made below the current folder.
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("merge-settings-relative")));
    }

    // Typed, then cancelled: the folder stored before stays.
    QSettings().clear();
    // A folder stored before must survive a typed-then-cancelled edit.
    QSettings().setValue("Settings/MergeOutputFolder", dir.path());
    {
        MergeSettingsDlg dialog(MT_BATCH, nullptr);
        dialog.findChild<QLineEdit*>("editOutputFolder")->setText(dir.filePath("not taken"));
        dialog.findChild<QPushButton*>("puttonCancel")->click();
    }
    EXPECT_EQ(MergeSettingsDlg::folderForRun(nullptr), dir.path());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("not taken")));
    _main_window_prompts::install(nullptr);
}

// The folder a batch merge about to start takes: the default one, made, when
// none is stored; a stored one that has gone is asked about.
TEST_F(MergeSettings, TheFolderOfARunIsMadeOrAskedAbout) {
    promptRecorder prompts;
    _main_window_prompts::install(&prompts);
    QTemporaryDir dir;
    // With nothing stored, a run takes the default folder and makes it, without asking anything.
    const QString fallback = MergeSettingsDlg::defaultOutputFolder();
    EXPECT_EQ(MergeSettingsDlg::folderForRun(nullptr), fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    EXPECT_TRUE(prompts.questions.empty());

    // The stored folder sits below "removed drive", which each case deletes so the folder is
    // always missing when the run asks.
    const QString gone = dir.filePath("removed drive/merged");
    struct Case {
        const char* what;
        int answer;
        QString taken;
        bool made;
    };
    // The answer is the index of the chosen option: 0 makes the folder again, 1 takes the default
    // folder, and 2 stops the run, which returns an empty string.
    for (const Case& c : {Case{"make it again", 0, gone, true}, Case{"the default one", 1, fallback, false},
                          Case{"stop", 2, QString(), false}}) {
        SCOPED_TRACE(c.what);
        QDir(dir.filePath("removed drive")).removeRecursively();
        QSettings().setValue("Settings/MergeOutputFolder", gone);
        prompts.clear();
        prompts.choice = c.answer;
        EXPECT_EQ(MergeSettingsDlg::folderForRun(nullptr), c.taken);
        // Exactly one question, titled "Merge to HDR", names the missing folder; no plain message
        // is shown.
        ASSERT_EQ(prompts.questionTitles.size(), 1u);
        EXPECT_EQ(prompts.questionTitles[0], "Merge to HDR");
        EXPECT_TRUE(prompts.questions[0].contains(gone)) << prompts.questions[0].toStdString();
        EXPECT_EQ(QFileInfo(gone).isDir(), c.made);
        EXPECT_TRUE(prompts.messages.empty());
    }
    _main_window_prompts::install(nullptr);
}

// The options dialog runs through `runner`. The first run picks lossy "piz" and OK; the second
// picks "b44" and Cancel.
TEST_F(MergeSettings, AFormatAndItsAcceptedOptionsReachTheNextMerge) {
    recordingModalRunner runner;
    bool acceptOptions = true;
    runner.on_shown = [&](QDialog& options, QObject&) {
        options.findChild<QRadioButton*>("radioButtonLossyCompression")->setChecked(true);
        options.findChild<QComboBox*>("comboBoxLossyCompression")->setCurrentText(acceptOptions ? "piz" : "b44");
        buttonReading(options, acceptOptions ? "OK" : "Cancel")->click();
    };
    {
        MergeSettingsDlg dialog(MT_BATCH, nullptr);
        dialog.setModalRunner(runner);
        const int exr = formats(dialog)->findData(int(FT_EXR));
        ASSERT_GE(exr, 0);
        formats(dialog)->setCurrentIndex(exr);
        dialog.findChild<QPushButton*>("buttonSettings")->click();
        // A cancelled options dialog keeps what was taken before.
        acceptOptions = false;
        // `getSaveConfiguration(true)` shows the options dialog again (call 2). That dialog is
        // cancelled, so "piz" from the first run stays.
        EXPECT_EQ(dialog.getSaveConfiguration(true).get_string("exr.compression"), L"piz");
        dialog.findChild<QPushButton*>("buttonOk")->click();
    }
    EXPECT_EQ(runner.calls, 2);
    // The compression is stored as a number, not as its name: "piz" is stored as 2.
    EXPECT_EQ(QSettings().value("Settings/MergeOutput/exr/compression").toInt(), 2);

    MergeSettingsDlg hidden(MT_BATCH, nullptr);
    // With `false` the options dialog is not shown (the call count stays 2), and the format and
    // compression come from the settings stored by OK.
    const auto params = hidden.getSaveConfiguration(false);
    EXPECT_EQ(params.get_string("format"), L"exr");
    EXPECT_EQ(params.get_string("exr.compression"), L"piz");
    EXPECT_EQ(runner.calls, 2);
}

// A format picked in a cancelled custom-merge dialog is not stored, so the next batch dialog shows
// the first format again.
TEST_F(MergeSettings, ACancelledFormatChoiceIsNotStored) {
    {
        MergeSettingsDlg dialog(MT_CUSTOM, nullptr);
        formats(dialog)->setCurrentIndex(formats(dialog)->count() - 1);
        dialog.findChild<QPushButton*>("puttonCancel")->click();
    }
    MergeSettingsDlg again(MT_BATCH, nullptr);
    EXPECT_EQ(formats(again)->currentIndex(), 0);
}

// Each test starts from empty settings, with `start` as the folder the chooser opens at.
class FolderChooser : public ::testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }
    QTemporaryDir start;
};

TEST_F(FolderChooser, OpensAtTheStartWithTheStoredShots) {
    struct Case {
        const char* name;
        QVariant stored;
        QString shown;
    };
    // A missing stored value, or a stored 0, shows 3 shots.
    const Case cases[] = {
        {"never written", QVariant(), "3"},
        {"stored", 7, "7"},
        {"out of range, edited by hand", 0, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings settings;
        if (c.stored.isValid())
            settings.setValue(folderDialog::kShotsPerSceneKey, c.stored);
        else
            settings.remove(folderDialog::kShotsPerSceneKey);
        folderDialogMac dialog(start.path(), nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Add folder");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit")->text(), c.shown);
        // Without any user action the chooser returns the folder it was opened at.
        EXPECT_EQ(dialog.getExistingDirectory(), start.path());
    }
}

// OK follows the shots text: "2" and "99" enable it, while "1", "100" and an empty field disable
// it, so only 2 to 99 are accepted.
TEST_F(FolderChooser, OKFollowsTheShotsField) {
    folderDialogMac dialog(start.path(), nullptr);
    auto* shots = dialog.findChild<QLineEdit*>("lineEdit");
    auto* ok = dialog.findChild<QPushButton*>("pushButtonOk");
    struct Case {
        const char* text;
        bool enabled;
    };
    for (const Case& c : {Case{"1", false}, Case{"2", true}, Case{"100", false}, Case{"99", true}, Case{"", false},
                          Case{"4", true}}) {
        SCOPED_TRACE(c.text);
        shots->setText(c.text);
        EXPECT_EQ(ok->isEnabled(), c.enabled);
    }
}

// Accepting returns the folder and stores the typed shots. Cancelling returns an empty string and
// keeps the 4 stored earlier.
TEST_F(FolderChooser, AcceptStoresTheShotsAndCancelNothing) {
    recordingModalRunner runner;
    QString typed = "4";
    bool accept = true;
    runner.on_shown = [&](QDialog& dialog, QObject&) {
        dialog.findChild<QLineEdit*>("lineEdit")->setText(typed);
        dialog.findChild<QPushButton*>(accept ? "pushButtonOk" : "pushButtonCancel")->click();
    };
    EXPECT_EQ(folderDialog::getExistingDirectory(start.path(), nullptr, runner), start.path());
    EXPECT_EQ(QSettings().value(folderDialog::kShotsPerSceneKey).toInt(), 4);

    typed = "9";
    accept = false;
    EXPECT_EQ(folderDialog::getExistingDirectory(start.path(), nullptr, runner), QString());
    EXPECT_EQ(QSettings().value(folderDialog::kShotsPerSceneKey).toInt(), 4);
}

// `storedShotsPerScene` returns its argument (2 here) for a missing value, one outside 2 to 99 (0,
// -3, 1, 100) or one that is not a number ("many"). Stored values inside that range, such as 5 and
// 99, are returned as they are.
TEST(FolderChooserShots, StoredValuesOutsideTheChoosersRangeFallBack) {
    struct Case {
        QVariant stored;
        int read;
    };
    for (const Case& c : {Case{QVariant(), 2}, Case{0, 2}, Case{-3, 2}, Case{1, 2}, Case{2, 2}, Case{99, 99},
                          Case{100, 2}, Case{"many", 2}, Case{5, 5}}) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        QSettings settings;
        if (c.stored.isValid())
            settings.setValue(folderDialog::kShotsPerSceneKey, c.stored);
        else
            settings.remove(folderDialog::kShotsPerSceneKey);
        EXPECT_EQ(folderDialog::storedShotsPerScene(2), c.read);
    }
    // Clearing keeps the last case's stored value out of later tests.
    QSettings().clear();
}

}  // namespace
