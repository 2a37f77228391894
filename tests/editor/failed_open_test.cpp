// A file that cannot be opened, by every way a file reaches the window: the
// photograph that was open stays, with its edits, its history and its name,
// and the error box names the file before the library's own message.

#include <QAction>
#include <QFile>
#include <QList>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

#include "core/undo_redo_manager.h"
#include "editor/main_window_fixture.h"
#include "ui/recent_files_images.h"

namespace {

class FailedOpen : public MainWindowTest {
protected:
    // A file of `bytes` under an image's name.
    QString fakeImage(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A photograph with one edit, and one more undone: history to keep.
    void openEditedPhoto() {
        window->openImage(jpeg("photo.jpg"), vov::ui::common_types::WB_DEFAULT);
        window->_rotate_cw_slot();
        window->_rotate_cw_slot();
        window->undo_to_position(1);
        ASSERT_TRUE(window->isModified());
        ASSERT_EQ(window->undoManager()->get_undo_count(), 2u);
        ASSERT_EQ(window->undoManager()->get_redo_count(), 1u);
    }
};

struct Route {
    const char* name;
    std::function<void(MainWindow&, recordingSaveDialog&, const QString&)> open;
};

const Route kRoutes[] = {
    {"File > Open",
     [](MainWindow& w, recordingSaveDialog& files, const QString& path) {
         files.open_answer = path;
         w.actionOpen()->trigger();
     }},
    {"recent file",
     [](MainWindow& w, recordingSaveDialog&, const QString& path) {
         w.recentFiles()->addRecentFile(path);
         w.recentFiles()->actions().value(0)->trigger();
     }},
    {"drop", [](MainWindow& w, recordingSaveDialog&, const QString& path) { w.dropAction({QUrl::fromLocalFile(path)}); }},
    {"command line",
     [](MainWindow& w, recordingSaveDialog&, const QString& path) { w.startWithArguments({"arozezor", path}, 1); }},
    {"desktop hand-off", [](MainWindow& w, recordingSaveDialog&, const QString& path) { w.finishExport({path}); }},
};

TEST_F(FailedOpen, EveryRouteKeepsThePhotoItsEditsAndItsHistory) {
    struct Broken {
        const char* name;
        QByteArray bytes;
        const char* message;  // the library's, as it stands in the box
    };
    const Broken kBroken[] = {
        {"notes.jpg", "This is a text, not a photograph.", "Not a JPEG file: starts with 0x54 0x68"},
        {"empty.jpg", "", "Empty input file"},
    };
    for (const Broken& broken : kBroken) {
        const QString path = fakeImage(broken.name, broken.bytes);
        for (const Route& route : kRoutes) {
            SCOPED_TRACE(std::string(route.name) + " " + broken.name);
            prompts.answer = QMessageBox::No;  // "save changes?" No: the edits may go
            window->closeImage();
            openEditedPhoto();
            _historic_image* shown = state();
            const QString title = window->windowTitle();
            prompts.messages.clear();
            prompts.questions.clear();

            route.open(*window, files, path);

            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].icon, QMessageBox::Critical);
            EXPECT_EQ(prompts.messages[0].title, "Error");
            EXPECT_EQ(prompts.messages[0].text,
                      "Can't open the file \"" + path + "\":\n" + QString(broken.message));
            EXPECT_EQ(state(), shown);
            EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
            EXPECT_EQ(window->undoManager()->get_redo_count(), 1u);
            EXPECT_TRUE(window->isModified());
            EXPECT_EQ(window->currentFileName(), dir.filePath("photo.jpg"));
            EXPECT_EQ(window->windowTitle(), title);
            EXPECT_TRUE(window->actionSave()->isEnabled());
        }
    }
}

// The question comes before the file is read, once; the photograph goes
// only when the new one is in.
TEST_F(FailedOpen, AReadableFileReplacesThePhotoAfterOneQuestion) {
    const QString other = jpeg("other.jpg", 32, 24);
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.name);
        prompts.answer = QMessageBox::No;
        window->closeImage();
        openEditedPhoto();
        prompts.questions.clear();
        prompts.messages.clear();

        route.open(*window, files, other);

        EXPECT_EQ(prompts.questions, std::vector<QString>({"Would you like to save changes before closing?"}));
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(window->currentFileName(), other);
        EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
        EXPECT_FALSE(window->undoManager()->can_redo());
        EXPECT_FALSE(window->isModified());
        EXPECT_EQ(window->getImageWidthHeight().value("width").toInt(), 32);
    }
}

// Cancel keeps the photograph without reading the file at all.
TEST_F(FailedOpen, CancelledQuestionReadsNothing) {
    openEditedPhoto();
    _historic_image* shown = state();
    prompts.answer = QMessageBox::Cancel;
    window->openImage(fakeImage("notes.jpg", "text"), vov::ui::common_types::WB_DEFAULT);
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(state(), shown);
    EXPECT_TRUE(window->isModified());
}

}  // namespace
