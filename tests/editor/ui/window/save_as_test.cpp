// Save As in the real window, where it does not end in a written file: a
// Save As that does not complete leaves the document's name, format, options
// and the remembered folder as they were, so the next Save writes the
// earlier file in its own format.

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
