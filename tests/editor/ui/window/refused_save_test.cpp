// A save that the system refuses, in the window and in a batch's report: the
// message names the file the user chose and the system's reason (a full
// disk, a read-only file system, a folder that refuses the file), never the
// temporary file the save went through; the window's flow after a failed
// save stays as it is (one error box, the document still modified under its
// earlier name, the earlier file whole).

#include <errno.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/support/main_window_fixture.h"
#include "ui/dialogs/custom_message_box.h"
#include "editor/support/unusable_folders.h"
#include "support/save_system_calls_double.h"
#include "support/temp_folder.h"
#include "core/recipes/recipe.h"

namespace {

using vov_test::SaveSystemCallsDouble;
using savedCall = SaveSystemCallsDouble::Call;

QByteArray bytesNow(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder the library makes its temporary files in, as its messages
// name it.
std::string temporaryFolder() {
    std::string folder = vov_test::temp_root();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

class RefusedSave : public MainWindowTest {};

TEST_F(RefusedSave, TheMessageNamesTheFileAndTheReason) {
    const std::string photo = dir.filePath("photo.vav").toStdString();
    const QString refusing = QDir(vov_test::readOnlyFolder(dir)).filePath("copy.vav");
    struct Case {
        const char* what;
        std::vector<SaveSystemCallsDouble::Refusal> refusals;
        QString saveAs;  // empty: Save
        std::string expected;
    };
    const std::string here = dir.path().toStdString();
    const std::string tmp = temporaryFolder();
    const std::vector<Case> kCases = {
        {"a full disk", {{savedCall::write, ENOSPC, tmp}, {savedCall::write, ENOSPC, here}}, {},
         "Can't save file '" + photo + "': No space left on device (temporary folder '" + tmp + "')"},
        {"a full disk beside a temporary folder elsewhere",
         {{savedCall::rename, EXDEV, here}, {savedCall::write, ENOSPC, here}},
         {},
         "Can't save file '" + photo + "': No space left on device"},
        {"a read-only file system",
         {{savedCall::link, EROFS, here}, {savedCall::open, EROFS, here}, {savedCall::rename, EROFS, here}},
         {},
         "Can't save file '" + photo + "': Read-only file system"},
        {"an immutable folder",
         {{savedCall::link, EPERM, here}, {savedCall::open, EPERM, here}, {savedCall::rename, EPERM, here}},
         {},
         "Can't save file '" + photo + "': Operation not permitted"},
        {"a folder that refuses the file", {}, refusing,
         "Can't save file '" + refusing.toStdString() + "': Permission denied"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        openSavedPhoto();
        const QByteArray before = bytesNow(dir.filePath("photo.vav"));
        const QString title = window->windowTitle();
        SaveSystemCallsDouble refusing(c.refusals);
        files.answer = c.saveAs;

        if (c.saveAs.isEmpty())
            EXPECT_FALSE(window->save());
        else
            EXPECT_FALSE(window->saveAs());

        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].icon, QMessageBox::Critical);
        EXPECT_EQ(prompts.messages[0].title.toStdString(), "Error");
        EXPECT_EQ(prompts.messages[0].text.toStdString(), c.expected);
        EXPECT_TRUE(bytesNow(dir.filePath("photo.vav")) == before) << "the earlier file is whole";
        EXPECT_TRUE(window->isModified());
        EXPECT_EQ(window->savedFileName().toStdString(), photo);
        EXPECT_EQ(window->windowTitle(), title);
        if (!c.saveAs.isEmpty()) { EXPECT_FALSE(QFile::exists(c.saveAs)); }
    }
}

// The batch's report shows the library's message for each file it could
// not save, here into a file system that turned read-only after the batch
// found its output folder writable (which stops the batch: no further
// file could be saved there).
TEST_F(RefusedSave, TheBatchReportSaysWhy) {
    const QString photo = jpeg("photo.jpg");
    const QString recipe = dir.filePath("turn.recipe");
    vov::image::_recipe(QVector<QString>{"Rotate CW"}).writefile(recipe);
    const QString folder = dir.filePath("batch");
    ASSERT_TRUE(QDir().mkpath(folder));
    prompts.batch_accepted = true;
    batchProcessingDlg::batchItem item;
    item.outputFolder = folder;
    item.recipePath = recipe;
    item.images = {photo};
    prompts.batch_items = {item};
    const std::string out = folder.toStdString();
    SaveSystemCallsDouble readOnly(
        {{savedCall::link, EROFS, out}, {savedCall::open, EROFS, out}, {savedCall::rename, EROFS, out}});

    window->batchProcessing();

    ASSERT_EQ(prompts.reports.size(), 1u);
    ASSERT_EQ(prompts.reports[0].errors.size(), 1);
    EXPECT_EQ(prompts.reports[0].errors[0].file, photo);
    EXPECT_EQ(prompts.reports[0].errors[0].message.toStdString(),
              "The drive has become read-only: the batch stopped. Can't save file '" +
                  QDir(folder).filePath("photo.vav").toStdString() + "': Read-only file system");
}

// The error box as the window shows it, with the longest of these
// messages: it says all of it, wrapped, in a box of a sensible size
// (refused-save-message.png in the build folder).
TEST(RefusedSaveMessage, TheBoxShowsTheWholeMessage) {
    const QString text =
        "Can't save file '/home/photographer/Pictures/2024 Iceland/Hvitserkur at dusk, bracket 3 of 5.vav': "
        "No space left on device (temporary folder '/tmp')";
    CustomMessageBox box(QMessageBox::Critical, "Error", text, QMessageBox::NoButton, nullptr,
                         Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.show();
    QApplication::processEvents();
    const QImage shot = box.grab().toImage();
    EXPECT_TRUE(shot.save(QString(VOV_TEST_BUILD_DIR) + "/refused-save-message.png"));

    EXPECT_EQ(box.text(), text);
    ASSERT_FALSE(shot.isNull());
    EXPECT_LE(shot.width(), 900) << "the message is wrapped";
    EXPECT_LE(shot.height(), 400);
    const QLabel* label = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->text(), text);
    box.close();
}

}  // namespace
