// The batch's output options: the file types offered, what the dialog
// shows at first use and after stored choices, what OK and Cancel keep, and
// the chosen type's settings read without showing its dialog.

#include "ui/batch/batch_processing_options.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QTest>

#include <vector>

#include "core/files/vov_file_type.h"
#include "editor/support/output_settings_fixture.h"
#include "editor/support/recording_modal_runner.h"
#include "editor/support/recording_prompts.h"
#include "editor/support/unusable_folders.h"
#include "ui/window/main_window_prompts.h"

namespace {

using vov_test::OutputSettingsTest;

// Fixture built on OutputSettingsTest, which supplies the child lookup, the store and stored
// settings helpers and the `files` chooser double used below; the two helpers here only add the
// type list and a button press on a shown dialog.
class BatchProcessingOptions : public OutputSettingsTest {
protected:
    // The output-type list of a dialog, looked up by its object name.
    static QComboBox& types(batchProcessingOptions& dialog) {
        return child<QComboBox>(dialog, "comboBoxOutputfileType");
    }
    // Shows the dialog first, then presses the named button; the tests read result() afterwards to
    // see whether it accepted or rejected.
    static void click(batchProcessingOptions& dialog, const char* button) {
        dialog.show();
        child<QPushButton>(dialog, button).click();
    }
};

TEST_F(BatchProcessingOptions, FirstUseOffersTheSavableTypesWithJpegChosen) {
    batchProcessingOptions dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Batch Processing Output Options");
    auto& list = types(dialog);
    // Order matters: entry i must show names[i] and carry the file-type number numbers[i] as its
    // item data, with no icon.
    const QStringList names = {"JPEG", "TIFF 8/16/32 bpc", "VAV", "OpenEXR"};
    const QList<int> numbers = {FT_JPEG, FT_TIFF, FT_VAV, FT_EXR};
    ASSERT_EQ(list.count(), names.size());
    for (int i = 0; i < list.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.itemText(i), names[i]);
        EXPECT_EQ(list.itemData(i).toInt(), numbers[i]);
        EXPECT_TRUE(list.itemIcon(i).isNull());
    }
    // With nothing stored, the first entry, JPEG, is current.
    EXPECT_EQ(list.currentIndex(), 0);
    // The default folder is a subfolder of the platform's documents location, turned to '/'
    // separators before the comparison.
    const QString documents =
        QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(dialog.getOutputFolder(), documents + "/REV Arozezor");
    EXPECT_FALSE(dialog.getAutoNumber());
    EXPECT_TRUE(child<QPushButton>(dialog, "pushButtonOk").isDefault());
    EXPECT_FALSE(child<QLineEdit>(dialog, "lineEditOutputFolder").isReadOnly()) << "a folder can be typed";

    // With false the chosen type's settings are read without a settings dialog; the true call in a
    // later test goes through the modal runner instead.
    const auto params = dialog.getSaveConfiguration(false);
    EXPECT_EQ(params.get_string("format"), L"jpeg");
    EXPECT_EQ(params.get_string("jpeg.quality"), L"98");
}

TEST_F(BatchProcessingOptions, OkKeepsTheChoicesAndCancelKeepsTheOldOnes) {
    QTemporaryDir folder;
    // The chooser double answers Browse with this temporary folder.
    files.answer = folder.path();
    {
        batchProcessingOptions dialog(nullptr);
        // Index 2 is VAV in the list checked in the first test.
        types(dialog).setCurrentIndex(2);
        child<QCheckBox>(dialog, "checkBoxAutoNumber").setChecked(true);
        child<QPushButton>(dialog, "pushButtonBrowse").click();
        EXPECT_EQ(files.folder, QDir::currentPath());
        // OK keeps the type, the auto-number box and the folder, and the next dialog reads them
        // back.
        click(dialog, "pushButtonOk");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        // A new dialog shows what OK kept; the changes made in it are then dropped by Cancel.
        batchProcessingOptions dialog(nullptr);
        EXPECT_EQ(types(dialog).currentText(), "VAV");
        EXPECT_EQ(dialog.getOutputFolder(), folder.path());
        EXPECT_TRUE(dialog.getAutoNumber());
        EXPECT_EQ(dialog.getSaveConfiguration(false).get_string("format"), L"vav");
        types(dialog).setCurrentIndex(3);
        child<QCheckBox>(dialog, "checkBoxAutoNumber").setChecked(false);
        click(dialog, "pushButtonCancel");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Still VAV with auto-number on, so Cancel stored nothing over them; the folder picked with
    // Browse is stored under a key of its own.
    batchProcessingOptions dialog(nullptr);
    EXPECT_EQ(types(dialog).currentText(), "VAV");
    EXPECT_TRUE(dialog.getAutoNumber());
    EXPECT_EQ(stored("Settings/BatchProcessingFolder").toString(), folder.path());
}

// The chooser double has no answer here, which counts as a cancelled Browse: the shown folder and
// the stored Browse folder stay untouched.
TEST_F(BatchProcessingOptions, BrowseCancelledChangesNothing) {
    batchProcessingOptions dialog(nullptr);
    const QString before = dialog.getOutputFolder();
    child<QPushButton>(dialog, "pushButtonBrowse").click();
    EXPECT_EQ(files.calls, 1);
    EXPECT_EQ(dialog.getOutputFolder(), before);
    EXPECT_FALSE(QSettings().contains("Settings/BatchProcessingFolder"));
}

// A stored output folder that does not exist is not shown; the dialog shows defaultOutputFolder()
// instead.
TEST_F(BatchProcessingOptions, AStoredFolderThatIsGoneFallsBackToTheDefault) {
    store("Settings/Batch Output/Batch Output Folder", "/nonexistent/batch results");
    batchProcessingOptions dialog(nullptr);
    EXPECT_EQ(dialog.getOutputFolder(), batchProcessingOptions::defaultOutputFolder());
}

// Stored type indexes out of range, above the count and negative, both fall back to index 0 and so
// to JPEG parameters.
TEST_F(BatchProcessingOptions, AStoredTypeBeyondTheListSelectsTheFirst) {
    for (int stored : {9, -1}) {
        SCOPED_TRACE(stored);
        store("Settings/Batch Output/Batch Output Format", stored);
        batchProcessingOptions dialog(nullptr);
        EXPECT_EQ(types(dialog).currentIndex(), 0);
        EXPECT_EQ(dialog.getSaveConfiguration(false).get_string("format"), L"jpeg");
    }
}

TEST_F(BatchProcessingOptions, SettingsAcceptedThenCancelKeepsTheNewFormatOptions) {
    // The settings dialog runs through the recording runner instead of a real modal loop; on_shown
    // acts as the user inside it.
    recordingModalRunner runner;
    runner.on_shown = [](QDialog& settings, QObject&) {
        // Picks 16 bits per channel in the TIFF settings, then accepts them.
        child<QRadioButton>(settings, "radio16bpp").setChecked(true);
        child<QPushButton>(settings, "buttonCancel").click();  // reads "OK"
    };
    {
        batchProcessingOptions dialog(nullptr);
        dialog.setModalRunner(runner);
        // Index 1 is TIFF.
        types(dialog).setCurrentIndex(1);
        child<QPushButton>(dialog, "pushButtonSettings").click();
        EXPECT_EQ(runner.calls, 1);
        // Cancelling the batch options afterwards does not undo what the settings dialog accepted:
        // the TIFF bits are already stored under the batch output keys.
        click(dialog, "pushButtonCancel");
    }
    EXPECT_EQ(stored("Settings/Batch Output/tif/bits").toInt(), 16);
    batchProcessingOptions dialog(nullptr);
    // The type choice itself was cancelled, so JPEG is current again, yet the TIFF parameters
    // carry the 16-bit setting.
    EXPECT_EQ(types(dialog).currentText(), "JPEG");
    types(dialog).setCurrentIndex(1);
    EXPECT_EQ(dialog.getSaveConfiguration(false).get_string("tiff.type"), L"16bit");
}

TEST_F(BatchProcessingOptions, ARejectedSettingsDialogGivesNoParameters) {
    recordingModalRunner runner;
    runner.on_shown = [](QDialog& settings, QObject&) {
        child<QPushButton>(settings, "buttonOk").click();  // reads "Cancel"
    };
    batchProcessingOptions dialog(nullptr);
    dialog.setModalRunner(runner);
    // The settings dialog was rejected, so getSaveConfiguration(true) returns an empty set and
    // nothing at all is written to the settings.
    EXPECT_TRUE(dialog.getSaveConfiguration(true).empty());
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

// A folder typed into the field, as the user types it, is what OK keeps
// ("~" standing for the home folder), made when missing; one that cannot
// take files, or is relative, is told and keeps the dialog open, with
// nothing stored.
TEST_F(BatchProcessingOptions, ATypedFolderIsKeptOnceItCanTakeFiles) {
    // The recorder takes the place of the window's message boxes, so each warning is recorded
    // instead of shown.
    promptRecorder prompts;
    _main_window_prompts::install(&prompts);
    // Typed: a name without blanks, which the window's space bar would take.
    QTemporaryDir dir(QDir::tempPath() + "/batch-options-XXXXXX");
    // Each case holds a label, the text typed, the warning template with %1 for the typed folder,
    // and the folder expected in the settings when it differs from the text.
    struct Case {
        const char* what;
        QString folder;
        const char* problem;  // empty: kept
        QString kept = {};    // what is kept, when not the folder as typed
    };
    // "~" is kept as the absolute home path, not as typed; the relative name is refused with the
    // full-path warning.
    std::vector<Case> cases = {
        {"a folder that exists", dir.path(), ""},
        {"a folder made with its parents", dir.filePath("new/results"), ""},
        {"the home folder", "~", "", QDir::homePath()},
        {"a relative folder", "batch-options-relative",
         "The output folder '%1' is not a full path: begin it with '/', or with '~' for your home folder."}};
    // The shared list of folders that cannot take files adds its own cases, each with its warning
    // template.
    for (const auto& unusable : vov_test::unusableFolders(dir))
        cases.push_back({unusable.what, unusable.path, unusable.problem});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings and prompts are cleared for each case, so the checks for nothing stored and for
        // a single warning see only this case.
        QSettings().clear();
        prompts.clear();
        batchProcessingOptions dialog(nullptr);
        dialog.show();
        auto& field = child<QLineEdit>(dialog, "lineEditOutputFolder");
        // Selecting all before typing replaces the default folder, as a user would;
        // getOutputFolder returns the text as typed, before OK.
        field.selectAll();
        QTest::keyClicks(&field, c.folder);
        EXPECT_EQ(dialog.getOutputFolder(), c.folder);
        child<QPushButton>(dialog, "pushButtonOk").click();
        // An empty problem means the folder is accepted.
        if (!*c.problem) {
            const QString kept = c.kept.isEmpty() ? c.folder : c.kept;
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_TRUE(QFileInfo(kept).isDir());
            EXPECT_EQ(stored("Settings/Batch Output/Batch Output Folder").toString(), kept);
            // A fresh dialog built in the expression shows the kept folder.
            EXPECT_EQ(batchProcessingOptions(nullptr).getOutputFolder(), kept) << "shown next time";
            continue;
        }
        // A refused folder leaves the dialog shown and not accepted, with exactly one warning
        // recorded as the icon's enum value, " Warning: ", then the template filled with the typed
        // folder.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(prompts.told(), std::vector<QString>{QString("%1 Warning: %2")
                                                         .arg(int(QMessageBox::Warning))
                                                         .arg(QString(c.problem).arg(c.folder))});
        EXPECT_TRUE(QSettings().allKeys().isEmpty());
    }
    // Removes the recorder installed at the start of the test.
    _main_window_prompts::install(nullptr);
}

}  // namespace
