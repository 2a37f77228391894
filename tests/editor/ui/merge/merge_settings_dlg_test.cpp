// The batch merge's output settings (folder, format and the format's own
// options, remembered between uses) and the source folder chooser with its
// shots-per-scene field.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include "core/files/supported_file_formats.h"
#include "editor/support/output_settings_fixture.h"
#include "editor/support/recording_modal_runner.h"
#include "ui/merge/folder_dialog.h"
#include "ui/merge/merge_settings_dlg.h"

namespace {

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

TEST_F(MergeSettings, OnlyABrowsedFolderIsRemembered) {
    QTemporaryDir browsed;
    files.answer = browsed.path();
    {
        MergeSettingsDlg dialog(MT_BATCH, nullptr);
        dialog.findChild<QPushButton*>("buttonBrowse")->click();
        EXPECT_EQ(folderOf(dialog), browsed.path());
        EXPECT_EQ(files.folder, QDir::currentPath());  // nothing stored yet: the current folder
        dialog.findChild<QPushButton*>("puttonCancel")->click();
    }
    {
        MergeSettingsDlg dialog(MT_BATCH, nullptr);
        EXPECT_EQ(folderOf(dialog), browsed.path());
        // Typed by hand and OK: this dialog only.
        dialog.findChild<QLineEdit*>("editOutputFolder")->setText("/typed/by/hand");
        EXPECT_EQ(dialog.getOutputFolder(), "/typed/by/hand");
        dialog.findChild<QPushButton*>("buttonOk")->click();
    }
    MergeSettingsDlg nextMerge(MT_BATCH, nullptr);
    EXPECT_EQ(nextMerge.getOutputFolder(), browsed.path());

    // A cancelled Browse changes nothing.
    files.answer.clear();
    nextMerge.findChild<QPushButton*>("buttonBrowse")->click();
    EXPECT_EQ(files.folder, browsed.path());
    EXPECT_EQ(nextMerge.getOutputFolder(), browsed.path());
}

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
        EXPECT_EQ(dialog.getSaveConfiguration(true).get_string("exr.compression"), L"piz");
        dialog.findChild<QPushButton*>("buttonOk")->click();
    }
    EXPECT_EQ(runner.calls, 2);
    EXPECT_EQ(QSettings().value("Settings/MergeOutput/exr/compression").toInt(), 2);

    MergeSettingsDlg hidden(MT_BATCH, nullptr);
    const auto params = hidden.getSaveConfiguration(false);
    EXPECT_EQ(params.get_string("format"), L"exr");
    EXPECT_EQ(params.get_string("exr.compression"), L"piz");
    EXPECT_EQ(runner.calls, 2);
}

TEST_F(MergeSettings, ACancelledFormatChoiceIsNotStored) {
    {
        MergeSettingsDlg dialog(MT_CUSTOM, nullptr);
        formats(dialog)->setCurrentIndex(formats(dialog)->count() - 1);
        dialog.findChild<QPushButton*>("puttonCancel")->click();
    }
    MergeSettingsDlg again(MT_BATCH, nullptr);
    EXPECT_EQ(formats(again)->currentIndex(), 0);
}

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
        EXPECT_EQ(dialog.getExistingDirectory(), start.path());
    }
}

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
    QSettings().clear();
}

}  // namespace
