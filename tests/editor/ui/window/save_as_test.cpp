// Save As in the real window, where it does not end in a written file and
// where the name typed leaves the type to the chosen filter: a Save As that
// does not complete leaves the document's name, format, options and the
// remembered folder as they were, so the next Save writes the earlier file
// in its own format; a name without an extension takes the extension of the
// filter the user left chosen; a name whose type cannot be told is refused
// with a message, also when the question before closing leads to it.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/supported_file_formats.h"
#include "editor/support/main_window_fixture.h"
#include "editor/support/unusable_folders.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/iobase/input_driver.h"

namespace {

constexpr const char* kFolderKey = "Settings/fileDialogSaveDir";

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the library reads `path` as a file of `format` ("vav", "jpeg", ...).
bool readsAs(const QString& path, const wchar_t* format) {
    vov::configuration::_config_params params;
    params.set_string("file", path.toStdWString());
    params.set_string("format", format);
    try {
        std::unique_ptr<vov::image::_internal_image> image(vov::io::_input_driver().create_image(
            vov::g_task_controller_dummy, vov::cmss::_cmss(true), params));
        return image != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

// The save dialog's entry for one format, as the window offers it.
QString filterOf(e_vov_file_type type) { return _supported_file_formats(FA_SAVE, FT_NONE).get_filter(type); }

class SaveAs : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        prompts.settings_runner.on_shown = [this](QDialog& dialog, QObject&) {
            dialogs.push_back(dialog.objectName());
            if (settingsCancelled)
                dialog.reject();
            else
                dialog.accept();
        };
    }

    // photo.jpg saved as photo.vav, then edited: a document with a name, a
    // format and a folder of its own, and changes to save.
    void openSavedPhoto() {
        settingsCancelled = false;
        files.filter_answer.clear();
        prompts.answer = QMessageBox::No;
        window->closeImage();
        window->openImage(jpeg("photo.jpg"), vov::ui::common_types::WB_DEFAULT);
        files.answer = dir.filePath("photo.vav");
        ASSERT_TRUE(window->saveAs());
        ASSERT_TRUE(readsAs(files.answer, L"vav"));
        applyOperation();
        ASSERT_TRUE(window->isModified());
        prompts.clear();
        dialogs.clear();
    }

    // The names, the format and its options, the folder and the title that a
    // Save As which did not complete must leave.
    struct saveState {
        QString current, saved, title, folder;
        vov::configuration::_config_params params;
        QByteArray bytes;
    };
    saveState saveStateNow() const {
        return {window->currentFileName(), window->savedFileName(), window->windowTitle(),
                QSettings().value(kFolderKey).toString(), window->saveParameters(),
                bytesOf(dir.filePath("photo.vav"))};
    }
    void expectUnchanged(const saveState& before) const {
        const saveState now = saveStateNow();
        EXPECT_EQ(now.current.toStdString(), before.current.toStdString());
        EXPECT_EQ(now.saved.toStdString(), before.saved.toStdString());
        EXPECT_EQ(now.title.toStdString(), before.title.toStdString());
        EXPECT_TRUE(window->isModified());
        EXPECT_EQ(now.folder.toStdString(), before.folder.toStdString());
        EXPECT_EQ(now.params, before.params);
        EXPECT_TRUE(now.bytes == before.bytes) << "the saved file was written";
    }

    std::vector<QString> dialogs;  // the output settings dialogs that came up
    bool settingsCancelled = false;
};

// Each way a Save As can end without a file; after it, Save writes the
// earlier file in its own format, without asking.
TEST_F(SaveAs, OneThatDoesNotCompleteChangesNothing) {
    // Each in another folder than the document's, which stays the one
    // remembered.
    const QString refusing = QDir(vov_test::readOnlyFolder(dir)).filePath("copy.jpg");
    const QString other = dir.filePath("other");
    ASSERT_TRUE(QDir().mkpath(other));
    struct Case {
        const char* what;
        QString answer;
        bool cancelSettings;
        bool stopSave;
        size_t messages;
    };
    const Case kCases[] = {
        {"the folder refuses the file", refusing, false, false, 1},
        {"the options are cancelled", QDir(other).filePath("copy.jpg"), true, false, 0},
        {"the save is stopped", QDir(other).filePath("copy.jpg"), false, true, 0},
        {"the type cannot be told", QDir(other).filePath("copy.edited"), false, false, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        openSavedPhoto();
        const saveState before = saveStateNow();
        ASSERT_EQ(before.folder.toStdString(), dir.path().toStdString());
        settingsCancelled = c.cancelSettings;
        files.answer = c.answer;
        QMetaObject::Connection stop;
        if (c.stopSave) stop = vov_test::cancel_at_first_percentage();

        EXPECT_FALSE(window->saveAs());

        QObject::disconnect(stop);
        _progress_reporter::get()->clear_abort();
        EXPECT_EQ(prompts.messages.size(), c.messages);
        EXPECT_FALSE(QFile::exists(c.answer));
        expectUnchanged(before);

        const int asked = files.calls;
        ASSERT_TRUE(window->save());
        EXPECT_EQ(files.calls, asked) << "Save goes to the saved file";
        EXPECT_TRUE(readsAs(dir.filePath("photo.vav"), L"vav"));
        EXPECT_FALSE(bytesOf(dir.filePath("photo.vav")) == before.bytes) << "the edit is saved";
        EXPECT_EQ(window->windowTitle().toStdString(), "[" + dir.filePath("photo.vav").toStdString() + "] - REV Arozezor 2");
        EXPECT_EQ(window->saveParameters().get_string("format", L""), L"vav");
    }
}

// The extension of the filter left chosen goes to a name typed without one;
// an extension typed names the format itself.
TEST_F(SaveAs, ANameWithoutExtensionTakesTheChosenFiltersOne) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("v1.2")));
    struct Case {
        e_vov_file_type filter;
        const char* typed;
        const char* written;
        const char* dialog;  // empty: none
        const wchar_t* format;
    };
    const Case kCases[] = {
        {FT_VAV, "nikon edited", "nikon edited.vav", "vavSettingClass", L"vav"},
        {FT_JPEG, "nikon edited", "nikon edited.jpg", "JpegDialog", L"jpeg"},
        {FT_TIFF, "nikon edited", "nikon edited.tif", "TIFFDialog", L"tiff"},
        {FT_EXR, "nikon edited", "nikon edited.exr", "ExrDialog", L"exr"},
        {FT_BMP, "nikon edited", "nikon edited.bmp", "", L"bmp"},
        {FT_JPEG, "v1.2/nikon edited", "v1.2/nikon edited.jpg", "JpegDialog", L"jpeg"},
        {FT_VAV, "nikon edited.tif", "nikon edited.tif", "TIFFDialog", L"tiff"},
        // A final dot ends a name without an extension.
        {FT_VAV, "nikon edited.", "nikon edited.vav", "vavSettingClass", L"vav"},
        {FT_JPEG, "nikon edited..", "nikon edited.jpg", "JpegDialog", L"jpeg"},
        {FT_TIFF, "v1.2/nikon edited.", "v1.2/nikon edited.tif", "TIFFDialog", L"tiff"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.typed) + " with " + filterOf(c.filter).toStdString());
        openSavedPhoto();
        const QString written = dir.filePath(c.written);
        QFile::remove(written);
        files.answer = dir.filePath(c.typed);
        files.filter_answer = filterOf(c.filter);
        ASSERT_FALSE(files.filter_answer.isEmpty());

        EXPECT_TRUE(window->saveAs());

        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_TRUE(prompts.questions.empty());
        EXPECT_EQ(dialogs.size(), *c.dialog ? 1u : 0u);
        if (*c.dialog && !dialogs.empty()) { EXPECT_EQ(dialogs[0].toStdString(), c.dialog); }
        EXPECT_TRUE(readsAs(written, c.format));
        if (written != files.answer) {
            EXPECT_FALSE(QFile::exists(files.answer)) << "nothing under the name as typed";
        }
        EXPECT_EQ(window->savedFileName().toStdString(), written.toStdString());
        EXPECT_EQ(window->windowTitle().toStdString(), "[" + written.toStdString() + "] - REV Arozezor 2");
        EXPECT_EQ(QSettings().value(kFolderKey).toString().toStdString(), QFileInfo(written).absolutePath().toStdString());
    }
}

// The dialog asked only about the name as typed: a file under the name with
// the extension is replaced only when the user says so.
TEST_F(SaveAs, AnAddedExtensionAsksBeforeReplacingAFile) {
    const QString existing = dir.filePath("nikon edited.jpg");
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "replaced" : "kept");
        openSavedPhoto();
        {
            QFile file(existing);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("an earlier file");
        }
        files.answer = dir.filePath("nikon edited");
        files.filter_answer = filterOf(FT_JPEG);
        prompts.answer = answer;

        EXPECT_EQ(window->saveAs(), answer == QMessageBox::Yes);

        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_TRUE(prompts.questions[0].contains("nikon edited.jpg")) << prompts.questions[0].toStdString();
        EXPECT_EQ(readsAs(existing, L"jpeg"), answer == QMessageBox::Yes);
        EXPECT_EQ(window->savedFileName().toStdString(),
                  (answer == QMessageBox::Yes ? existing : dir.filePath("photo.vav")).toStdString());
        EXPECT_EQ(dialogs.size(), answer == QMessageBox::Yes ? 1u : 0u);
    }
}

// A suffix of no format the image is saved in: a warning that names the
// file, no options dialog, nothing written, nothing remembered.
TEST_F(SaveAs, ANameWhoseTypeCannotBeToldIsRefusedWithAMessage) {
    for (const char* name : {"out.png", "out.hdr", "nikon.edited"}) {
        SCOPED_TRACE(name);
        openSavedPhoto();
        const saveState before = saveStateNow();
        files.answer = dir.filePath(name);

        EXPECT_FALSE(window->saveAs());

        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(prompts.messages[0].text.contains(name)) << prompts.messages[0].text.toStdString();
        EXPECT_TRUE(prompts.messages[0].text.contains(".vav")) << prompts.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.empty());
        EXPECT_FALSE(QFile::exists(files.answer));
        expectUnchanged(before);
    }
}

// File > Exit, "Yes" to saving a photograph never saved: the window goes
// only once the file is written.
TEST_F(SaveAs, ExitGoesOnlyAfterTheSave) {
    const QString refusing = QDir(vov_test::readOnlyFolder(dir)).filePath("photo.vav");
    struct Case {
        const char* what;
        QString answer;
        bool exits;
        QString written;
    };
    const Case kCases[] = {
        {"a folder that refuses the file", refusing, false, QString()},
        {"a name whose type cannot be told", dir.filePath("nikon.edited"), false, QString()},
        {"a name without extension", dir.filePath("nikon edited"), true, dir.filePath("nikon edited.vav")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        prompts.answer = QMessageBox::No;
        window->closeImage();
        window->openImage(jpeg("photo.jpg"), vov::ui::common_types::WB_DEFAULT);
        applyOperation();
        _historic_image* shown = state();
        prompts.clear();
        prompts.answer = QMessageBox::Yes;
        files.answer = c.answer;

        window->action(_window_action::Exit)->trigger();

        EXPECT_EQ(prompts.questions, std::vector<QString>({"Would you like to save changes before closing?"}));
        EXPECT_EQ(prompts.messages.size(), c.exits ? 0u : 1u);
        EXPECT_EQ(QSettings().contains("Settings/geometry"), c.exits) << "the layout is stored on exit only";
        if (c.exits) {
            EXPECT_TRUE(readsAs(c.written, L"vav"));
            EXPECT_TRUE(window->currentFileName().isEmpty());
        } else {
            EXPECT_EQ(state(), shown);
            EXPECT_TRUE(window->isModified());
            EXPECT_EQ(window->currentFileName().toStdString(), dir.filePath("photo.jpg").toStdString());
        }
    }
}

}  // namespace
