// The unsaved-changes mark follows the history: the document is modified
// exactly while the state it shows is not the one its file holds (the one
// opened or last saved), whichever way the user walked there, and every
// route that would drop a modified document asks first.

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

#include "core/document/undo_redo_manager.h"
#include "editor/support/main_window_fixture.h"

namespace {

class ModifiedMark : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        path = jpeg("photo.jpg");
        window->openImage(path, vov::ui::common_types::WB_DEFAULT);
        ASSERT_NE(state(), nullptr);
    }
    QString title(bool marked) const {
        return "[" + window->currentFileName() + (marked ? " *" : "") + "] - REV Arozezor 2";
    }
    QString path;
};

TEST_F(ModifiedMark, FollowsTheHistoryBackToTheSavedState) {
    enum Step { Edit, Undo, Redo, Save };
    struct Case {
        const char* what;
        Step step;
        bool modified;
    };
    const Case kSteps[] = {
        {"a turn", Edit, true},
        {"undone to the opened image", Undo, false},
        {"redone", Redo, true},
        {"saved", Save, false},
        {"undone after the save", Undo, true},
        {"redone to the saved state", Redo, false},
        {"another turn", Edit, true},
        {"undone to the saved state", Undo, false},
        {"undone to the opened image", Undo, true},
        // The saved state leaves the redo list for good.
        {"a new turn from there", Edit, true},
        {"undone to the opened image again", Undo, true},
    };
    files.answer = dir.filePath("photo.vav");
    for (const Case& c : kSteps) {
        SCOPED_TRACE(c.what);
        switch (c.step) {
        case Edit: window->_rotate_cw_slot(); break;
        case Undo: window->undo_to_position(1); break;
        case Redo: window->redo_to_position(1); break;
        case Save: ASSERT_TRUE(window->save()); break;
        }
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(window->isModified(), c.modified);
        EXPECT_EQ(window->windowTitle(), title(c.modified));
    }
}

// Saved, then undone: Close, quitting and opening another file each ask
// before the undone edit on disk is left behind.
TEST_F(ModifiedMark, AnUndoAfterASaveIsAskedAboutOnEveryRoute) {
    window->_rotate_cw_slot();
    files.answer = dir.filePath("photo.vav");
    ASSERT_TRUE(window->save());
    window->undo_to_position(1);
    const QString other = jpeg("other.jpg");
    struct Route {
        const char* name;
        std::function<void()> drop;
    };
    const Route kRoutes[] = {
        {"Close", [&] { window->actionClose()->trigger(); }},
        {"quit", [&] {
             QCloseEvent quit;
             QCoreApplication::sendEvent(window.get(), &quit);
             EXPECT_FALSE(quit.isAccepted());
         }},
        {"open", [&] { window->openImage(other, vov::ui::common_types::WB_DEFAULT); }},
        {"merge", [&] { window->mergeImage(); }},
        {"drop of several files", [&] { window->dropAction({QUrl::fromLocalFile(other), QUrl::fromLocalFile(path)}); }},
        {"several files from the command line", [&] { window->startWithArguments({"arozezor", other, path}, 1); }},
        {"several files from the desktop", [&] { window->finishExport({other, path}); }},
    };
    prompts.answer = QMessageBox::Cancel;
    for (const Route& r : kRoutes) {
        SCOPED_TRACE(r.name);
        prompts.questions.clear();
        r.drop();
        EXPECT_EQ(prompts.questions, std::vector<QString>({"Would you like to save changes before closing?"}));
        EXPECT_TRUE(prompts.merges.empty());
        EXPECT_EQ(window->currentFileName(), files.answer);
        EXPECT_TRUE(window->isModified());
    }
    // Back at the saved state Close asks nothing.
    window->redo_to_position(1);
    prompts.questions.clear();
    EXPECT_TRUE(window->closeImage());
    EXPECT_TRUE(prompts.questions.empty());
}

}  // namespace
