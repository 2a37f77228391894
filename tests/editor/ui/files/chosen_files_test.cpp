// What the editor takes from Qt's own open-files dialog: the files selected
// in its list and every name typed into its file-name field, also those the
// chosen filter hides, which Qt drops once one typed name is a listed file.

#include "ui/files/chosen_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/files/supported_file_formats.h"
#include "ui/files/file_dialog_seam.h"

namespace {

TEST(TypedFileNames, ReadOneNameOrSeveralInQuotes) {
    const QString home = QDir::homePath();
    struct Case {
        const char* text;
        QStringList paths;
    };
    const Case cases[] = {
        {"a.jpg", {"/shots/a.jpg"}},
        {"IMG 0001.CR2", {"/shots/IMG 0001.CR2"}},
        {"\"b.cr2\" \"a.jpg\"", {"/shots/b.cr2", "/shots/a.jpg"}},
        {"\"only.jpg\"", {"/shots/only.jpg"}},
        {"\"sub/c.jpg\" \"/elsewhere/d.jpg\"", {"/shots/sub/c.jpg", "/elsewhere/d.jpg"}},
        {"~/e.jpg", {home + "/e.jpg"}},
        {"\"\" \"f.jpg\"", {"/shots/f.jpg"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(typedFileNames(c.text, "/shots"), c.paths);
    }
}

class ChosenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"IMG_0001.CR2", "IMG_0002.CR2", "IMG_0003.jpg"}) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // The merge's "Select files to merge" dialog in the folder, with the
    // camera raw filter chosen and the folder listed.
    void open(QFileDialog& dialog) {
        _supported_file_formats formats(FA_MERGE_INPUT, FT_NONE);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(formats.get_filter(true));
        dialog.selectNameFilter(formats.get_filter(FT_RAW));
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog.setDirectory(dir.path());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (loaded.isEmpty()) {
            ASSERT_TRUE(loaded.wait(5000));
        }
        QCoreApplication::processEvents();
    }
    // Types into the file-name field, as the user does, and presses Enter.
    static void type(QFileDialog& dialog, const QString& text) {
        auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QTemporaryDir dir;
};

// The listed file typed and selected counts once.
TEST_F(ChosenFiles, ANameTheFilterHidesIsTakenBesideAListedOne) {
    QFileDialog dialog(nullptr, "Select files to merge");
    open(dialog);
    type(dialog, "\"IMG_0001.CR2\" \"IMG_0003.jpg\"");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(chosenFiles(dialog), (QStringList{dir.filePath("IMG_0001.CR2"), dir.filePath("IMG_0003.jpg")}));
}

// A typed name of no file beside a listed one is handed on too, for the
// caller to say it was not taken.
TEST_F(ChosenFiles, ANameOfNoFileIsHandedOn) {
    QFileDialog dialog(nullptr, "Select files to merge");
    open(dialog);
    type(dialog, "\"IMG_0001.CR2\" \"IMG_0009.CR2\"");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(chosenFiles(dialog), (QStringList{dir.filePath("IMG_0001.CR2"), dir.filePath("IMG_0009.CR2")}));
}

// The batch's "Open File" dialog (Vav chosen among every openable type)
// hands on the typed names its filter hides too, as the user runs it.
TEST_F(ChosenFiles, TheBatchsImageDialogTakesTheNamesItsFilterHides) {
    QFile listed(dir.filePath("IMG_0004.vav"));
    ASSERT_TRUE(listed.open(QIODevice::WriteOnly));
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        answer.stop();
        auto* model = dialog->findChild<QFileSystemModel*>();
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        if (model->rootPath() != dir.path() || model->rowCount(model->index(dir.path())) == 0) loaded.wait(5000);
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, "\"IMG_0004.vav\" \"IMG_0003.jpg\"");
        // A completion list that opened takes the first Enter; the user
        // closes it first.
        if (QWidget* list = QApplication::activePopupWidget()) QTest::keyClick(list, Qt::Key_Escape);
        QTest::keyClick(field, Qt::Key_Return);
    });
    answer.start();
    // Should typing not end the dialog, the test fails instead of hanging.
    QTimer::singleShot(20000, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    _supported_file_formats formats(FA_OPEN, FT_NONE);
    const QStringList chosen = _file_dialog_seam::current().get_open_file_names_in(
        nullptr, "Open File", dir.path(), formats.get_filter(true), formats.get_filter(FT_VAV));
    EXPECT_EQ(chosen, (QStringList{dir.filePath("IMG_0004.vav"), dir.filePath("IMG_0003.jpg")}))
        << chosen.join(", ").toStdString();
}

}  // namespace
