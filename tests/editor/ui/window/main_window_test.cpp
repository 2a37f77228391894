// The main window: what an empty configuration shows, and the life of one
// document (open, title, recent files, save, close) with every question and
// file dialog answered by recording doubles.

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QCloseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/document/historic_image.h"
#include "core/document/history_ex.h"
#include "core/records/operation_lib.h"
#include "core/records/operation_ui.h"
#include "core/facade/progress_reporter.h"
#include "ui/dialogs/progress_reporter_dialog.h"
#include "core/document/undo_redo_manager.h"
#include "editor/support/editing_fixture.h"
#include "editor/support/recording_modal_runner.h"
#include "editor/support/saved_images.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_prompts.h"
#include "ui/window/recent_files_images.h"
#include "ui/widgets/slider_dblclk.h"
#include "ui/status_bar/slider_zoom.h"
#include "ui/status_bar/u_status_bar.h"
#include "vivirovar/utils/autobuf_pool.h"
#include "editor/support/main_window_fixture.h"

namespace {


TEST_F(MainWindowTest, EmptySettingsShowTheDefaultLayout) {
    window->QWidget::show();
    EXPECT_TRUE(window->uStatusBar()->isVisible());
    EXPECT_TRUE(window->uStatusBar()->exposureSlider()->isVisible());
    EXPECT_TRUE(window->uStatusBar()->zoomSlider()->isVisible());
    EXPECT_TRUE(window->operationsToolBar()->isVisible());
    EXPECT_EQ(window->operationsToolBar()->iconSize(), QSize(32, 32));
    EXPECT_FALSE(window->metadataDock()->isVisible());
    EXPECT_EQ(window->dockWidgetArea(window->metadataDock()), Qt::RightDockWidgetArea);
    // With no document open, the title is the bare application name, with no brackets and no file
    // part.
    EXPECT_EQ(window->windowTitle(), "REV Arozezor 2");
}

TEST_F(MainWindowTest, OperationActionsFollowTheDocument) {
    // The fixture's window exposes exactly 15 operation actions; later tests index into this list
    // at 0, 3, 9 and 14.
    ASSERT_EQ(window->operationActionList().size(), 15u);
    // Checks every operation action plus Save, Save As, Close and Zoom In against one expected
    // state, and streams the action text so a failure names the action that broke.
    const auto enabled = [&](bool expected) {
        for (QAction* action : window->operationActionList()) EXPECT_EQ(action->isEnabled(), expected) << action->text().toStdString();
        for (QAction* action : {window->actionSave(), window->actionSaveAs(), window->actionClose(), window->actionZoomIn()})
            EXPECT_EQ(action->isEnabled(), expected) << action->text().toStdString();
    };
    enabled(false);
    // Open is the one action that must stay usable without a document, so it is checked apart from
    // the toggled group.
    EXPECT_TRUE(window->actionOpen()->isEnabled());
    window->openImage(jpeg("a.jpg"), vov::ui::common_types::WB_DEFAULT);
    enabled(true);
    // closeImage returns true here without any prompt answer being set, since nothing was edited
    // after opening.
    EXPECT_TRUE(window->closeImage());
    enabled(false);
}

TEST_F(MainWindowTest, ToolTipsAndSmallIcons) {
    const auto& actions = window->operationActionList();
    EXPECT_EQ(actions[3]->toolTip(), "Crop (C)");
    EXPECT_EQ(actions[9]->toolTip(), "White Balance (Alt+W)");
    EXPECT_EQ(actions[0]->toolTip(), "Rotate CCW (Ctrl+[)");

    // Unchecking Use Large Icons switches every icon to its 24-pixel files,
    // the disabled forms included.
    const auto same = [](const QIcon& icon, QIcon::Mode mode, const QString& file) {
        // Both sides are converted to the same premultiplied format so the comparison tests
        // pixels, not storage format.
        const QImage expected = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage got =
            icon.pixmap(expected.size(), mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The null check stops a missing resource from passing: a null expected image would
        // otherwise compare equal to an empty pixmap.
        return !expected.isNull() && got == expected;
    };
    EXPECT_TRUE(same(actions[3]->icon(), QIcon::Normal, ":/toolbar/res/crop32.png"));
    // Calling the slot directly both stores the setting and resizes the live toolbar, which the
    // next three checks confirm.
    window->actionUseLargeIconsChanged(false);
    EXPECT_FALSE(QSettings().value("Settings/Use Large Icons").toBool());
    EXPECT_EQ(window->operationsToolBar()->iconSize(), QSize(24, 24));
    EXPECT_TRUE(same(actions[3]->icon(), QIcon::Normal, ":/toolbar/res/crop24.png"));
    EXPECT_TRUE(same(actions[3]->icon(), QIcon::Disabled, ":/toolbar/res/crop24_disabled.png"));
    EXPECT_TRUE(same(actions[14]->icon(), QIcon::Disabled, ":/toolbar/res/recipe24_disabled.png"));

    // A window built after the setting was stored reads it at construction and starts with
    // 24-pixel icons.
    MainWindow small;
    EXPECT_EQ(small.operationsToolBar()->iconSize(), QSize(24, 24));
}

TEST_F(MainWindowTest, MetadataActionAndDockStayInStep) {
    QAction* show = nullptr;
    // The menu action is found by its text, mnemonic ampersand included, so renaming the menu
    // entry breaks this lookup.
    for (QAction* action : window->actions())
        if (action->text() == "Show &Metadata") show = action;
    ASSERT_NE(show, nullptr);
    // Showing the dock through its own toggle must check the menu action; the reverse direction is
    // checked next, so the link is tested both ways.
    window->metadataDock()->toggleViewAction()->trigger();
    EXPECT_TRUE(show->isChecked());
    show->trigger();
    EXPECT_FALSE(window->metadataDock()->toggleViewAction()->isChecked());
    EXPECT_FALSE(show->isChecked());
}

TEST_F(MainWindowTest, TitleMarksUnsavedChangesAndRecentEntriesOpen) {
    const QString a = jpeg("a.jpg"), b = jpeg("b.jpg");
    window->openImage(a, vov::ui::common_types::WB_DEFAULT);
    // Marking the document modified adds " *" inside the brackets of the title.
    window->setModifiedFlag(true, false);
    EXPECT_EQ(window->windowTitle(), "[" + a + " *] - REV Arozezor 2");
    // Opening another file over a modified one asks first; No discards the edit and lets b open.
    prompts.answer = QMessageBox::No;
    window->openImage(b, vov::ui::common_types::WB_DEFAULT);
    EXPECT_EQ(window->windowTitle(), "[" + b + "] - REV Arozezor 2");

    // The second recent entry is the first file again.
    QAction* entry = window->recentFiles()->actions().value(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->data().toString(), a);
    // Triggering a recent entry opens the path stored in its data, not its text.
    entry->trigger();
    EXPECT_EQ(window->currentFileName(), a);
}

TEST_F(MainWindowTest, OpeningAJpegShowsItsNameSizeAndRecentEntry) {
    const QString path = jpeg("scene.jpg", 640, 480);
    window->openImage(path, vov::ui::common_types::WB_DEFAULT);
    EXPECT_EQ(window->windowTitle(), "[" + path + "] - REV Arozezor 2");
    const QStringList recent = QSettings().value("Recent Files/recentFileList").toStringList();
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first(), path);
    // 640 x 480 is 307,200 pixels, shown to one decimal as 0.3 Mpx.
    EXPECT_EQ(window->uStatusBar()->sizeLabel()->text(), "640 x 480 (0.3 Mpx)");
    // A normal open must not raise any message box.
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MainWindowTest, MissingFileWarnsAndKeepsTheDocument) {
    const QString path = jpeg("kept.jpg");
    window->openImage(path, vov::ui::common_types::WB_DEFAULT);
    // The missing path is warned about and refused; the already open document stays current.
    window->openImage(dir.filePath("gone.jpg"), vov::ui::common_types::WB_DEFAULT);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Warning");
    EXPECT_EQ(prompts.messages[0].text, "File does not exist: \"" + dir.filePath("gone.jpg") + "\"");
    EXPECT_EQ(window->currentFileName(), path);
}

TEST_F(MainWindowTest, SaveOfAFreshJpegProposesVav) {
    struct Case { const char* name; const char* proposed; };
    for (const Case& c : {Case{"base.jpg", "base.vav"}, Case{"a.b.jpg", "a.vav"}}) {
        SCOPED_TRACE(c.name);
        window->openImage(jpeg(c.name), vov::ui::common_types::WB_DEFAULT);
        // An empty answer makes the save dialog act as cancelled, so save returns false, but the
        // dialog double still records the name and filter it was offered.
        files.answer.clear();
        EXPECT_FALSE(window->save());
        // The proposed name keeps only the text before the first dot: "a.b.jpg" gives "a.vav", not
        // "a.b.vav".
        EXPECT_EQ(QFileInfo(files.proposed).fileName(), c.proposed);
        EXPECT_TRUE(files.preselected.contains("vav", Qt::CaseInsensitive)) << files.preselected.toStdString();
    }
}

TEST_F(MainWindowTest, TwoVavSavesLeaveOneHistoryEntry) {
    window->openImage(jpeg("base.jpg"), vov::ui::common_types::WB_DEFAULT);
    applyOperation();
    files.answer = dir.filePath("base.vav");
    ASSERT_TRUE(window->save());
    // The first save of a document loaded from a JPEG has no .vav target yet, so it asks once for
    // a file name.
    EXPECT_EQ(files.calls, 1);
    EXPECT_EQ(window->savedFileName(), files.answer);
    EXPECT_FALSE(window->isModified());
    EXPECT_EQ(window->windowTitle(), "[" + files.answer + "] - REV Arozezor 2");
    // The entries are keyed by the second of the save.
    QThread::msleep(1100);
    // Once saved to a .vav, save writes to the same file without a dialog.
    ASSERT_TRUE(window->save());
    EXPECT_EQ(files.calls, 1) << "the second save asks nothing";
    EXPECT_EQ(window->getOperationsHistory().size(), 1u);

    MainWindow reader;
    // The second window also needs the recording runner, or its progress dialog would run a real
    // modal loop while loading.
    reader.progressDialog()->set_modal_runner(modal);
    // Reopening the saved file proves the single history entry was written to disk, not only kept
    // in memory.
    reader.openImage(files.answer, vov::ui::common_types::WB_DEFAULT);
    EXPECT_EQ(reader.getOperationsHistory().size(), 1u);
}

TEST_F(MainWindowTest, ClosePromptAnswers) {
    struct Case { QMessageBox::StandardButton answer; bool closed; bool saved; };
    const Case cases[] = {{QMessageBox::Yes, true, true}, {QMessageBox::No, true, false},
                          {QMessageBox::Cancel, false, false}};
    int n = 0;
    for (const Case& c : cases) {
        // SCOPED_TRACE takes n before the increment below, so the trace shows the case's index 0,
        // 1 or 2.
        SCOPED_TRACE(n);
        window->openImage(jpeg(QString("c%1.jpg").arg(n)), vov::ui::common_types::WB_DEFAULT);
        applyOperation();
        // Each case saves under its own name, so a file left by an earlier case cannot make a
        // later existence check pass.
        files.answer = dir.filePath(QString("c%1.vav").arg(n++));
        prompts.answer = c.answer;
        prompts.questions.clear();
        EXPECT_EQ(window->closeImage(), c.closed);
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_EQ(prompts.questions[0], "Would you like to save changes before closing?");
        // Only Yes writes the file; No closes without saving and Cancel does neither.
        EXPECT_EQ(QFile::exists(files.answer), c.saved);
        EXPECT_EQ(window->currentFileName().isEmpty(), c.closed);
        // A cancelled close leaves the document open, so it is closed with No to give the next
        // case a clean window.
        if (!c.closed) {
            prompts.answer = QMessageBox::No;
            EXPECT_TRUE(window->closeImage());
        }
    }
}

// An edit and a close give the planes they free back to the system, rather
// than leaving them in the library's pool until it times them out: the
// opened state's planes when the edit's state replaces it, the edit's own
// when the document closes (planes of this size come from the pool).
TEST_F(MainWindowTest, EditsAndClosingGiveThePlanesBack) {
    // The pool is one process-wide instance, so kept_bytes also counts any planes left over from
    // earlier tests in the same run.
    auto& pool = vov::utils::_block_pool::instance();
    window->openImage(jpeg("large.jpg", 1024, 768), vov::ui::common_types::WB_DEFAULT);
    applyOperation();
    // Checked right after the edit: the planes of the replaced opened state must already be
    // released.
    EXPECT_EQ(pool.kept_bytes(), 0u);
    // The edit leaves the document modified, so closing asks; No closes without writing anything.
    prompts.answer = QMessageBox::No;
    EXPECT_TRUE(window->closeImage());
    EXPECT_EQ(pool.kept_bytes(), 0u);
}

TEST_F(MainWindowTest, StartUpArgumentsReachTheMergeDialog) {
    const QString a = jpeg("a.jpg"), b = jpeg("b.jpg");
    // The view needs OpenGL to paint, so the window stays hidden here.
    EXPECT_TRUE(window->startWithArguments({"arozezor", a, b}, 1));
    // Two image paths on the command line go to the merge dialog, in command-line order, and open
    // no document.
    ASSERT_EQ(prompts.merges.size(), 1u);
    EXPECT_EQ(prompts.merges[0], (QStringList{a, b}));
    EXPECT_TRUE(window->currentFileName().isEmpty());

    // Two entries that are no images still count as handled: no welcome.
    EXPECT_TRUE(window->startWithArguments({"arozezor", "nothing", "/switch"}, 1));
    // The merge count stays at one: the non-image entries reach no merge dialog, yet the call
    // still returns true.
    EXPECT_EQ(prompts.merges.size(), 1u);

    // Finishing an export with one path opens that path as the current document.
    EXPECT_TRUE(window->finishExport({a}));
    EXPECT_EQ(window->currentFileName(), a);
}

TEST_F(MainWindowTest, NoArgumentsWelcomeWhileTheSettingHolds) {
    // An argument list holding only the program name shows the welcome dialog once.
    EXPECT_TRUE(window->show({"arozezor"}));
    EXPECT_EQ(prompts.welcomes, 1);
    // Turning the start-up setting off suppresses the welcome, so the count stays at 1 after the
    // second start.
    window->startUpDlgStateChanged(false);
    EXPECT_TRUE(window->show({"arozezor"}));
    EXPECT_EQ(prompts.welcomes, 1);
}

TEST_F(MainWindowTest, NonAsciiPathsOpenAndSave) {
    const QString path = jpeg(QString::fromUtf8("снимок é.jpg"), 32, 24);
    window->openImage(path, vov::ui::common_types::WB_DEFAULT);
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_EQ(window->currentFileName(), path);
    // 32 x 24 is 768 pixels, which rounds to 0.0 Mpx at one decimal.
    EXPECT_EQ(window->uStatusBar()->sizeLabel()->text(), "32 x 24 (0.0 Mpx)");
    applyOperation();
    files.answer = dir.filePath(QString::fromUtf8("снимок é.vav"));
    ASSERT_TRUE(window->save());
    ASSERT_TRUE(QFile::exists(files.answer));
    // Reopening through the non-ASCII .vav name checks that the read path handles the name as well
    // as the write path did.
    window->openImage(files.answer, vov::ui::common_types::WB_DEFAULT);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(window->getOperationsHistory().size(), 1u);
    EXPECT_EQ(window->getImageWidthHeight().value("width").toInt(), 32);
}

TEST_F(MainWindowTest, FailedSaveKeepsTheOldFileAndSaysWhy) {
    window->openImage(jpeg("base.jpg"), vov::ui::common_types::WB_DEFAULT);
    files.answer = dir.filePath("base.vav");
    // The first save has no edit in it; its bytes become the reference the failed save must leave
    // untouched.
    ASSERT_TRUE(window->save());
    QFile before(files.answer);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    applyOperation();
    {
        // No temporary file can be made: the save fails before the target.
        vov_test::TmpDirIn nowhere(dir.filePath("missing/folder").toStdString());
        EXPECT_FALSE(window->save());
    }
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompts.messages[0].title, "Error");
    EXPECT_FALSE(prompts.messages[0].text.isEmpty());
    // A failed save keeps the modified flag, so the edit is still marked unsaved.
    EXPECT_TRUE(window->isModified());
    QFile after(files.answer);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The target holds the bytes of the first save, so the failure left the old file as it was.
    EXPECT_EQ(after.readAll(), old);
}

TEST_F(MainWindowTest, HandOffFileGivesSwitchesAndIsDeleted) {
    const QString a = jpeg("a.jpg"), b = jpeg("b.jpg");
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ASSERT_TRUE(QDir().mkpath(data));
    // The hand-off file is placed in the generic data location, where startWithArguments looks for
    // it by this name.
    const QString handOff = QDir(data).filePath("AbCd1234TempInfoFile1234AbCd.vav");
    {
        QFile file(handOff);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // Each line of the hand-off file is one switch.
        file.write("/wb_as_shot\n/autorun_merge\n");
    }
    EXPECT_TRUE(window->startWithArguments({"arozezor", a, handOff, b, "/align_source_on"}, 1));
    ASSERT_EQ(prompts.merges.size(), 1u);
    // The hand-off path is taken out of the list given to the merge, leaving only the two images.
    EXPECT_EQ(prompts.merges[0], (QStringList{a, b}));
    // The hand-off file's switches come first, in file order, followed by the switch from the
    // command line.
    EXPECT_EQ(prompts.switches[0], (QStringList{"/wb_as_shot", "/autorun_merge", "/align_source_on"}));
    // The hand-off file is deleted once its switches have been read.
    EXPECT_FALSE(QFile::exists(handOff));
}

TEST_F(MainWindowTest, DroppedFiles) {
    const QString a = jpeg("a.jpg");
    const QString text = dir.filePath("notes.txt");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }
    struct Case {
        const char* name;
        QList<QUrl> urls;
        size_t merges;
        size_t messages;
        bool opened;
    };
    // Cases run in order on one window; no case before the last opens a, so currentFileName
    // matches a only in the last case.
    const Case cases[] = {
        {"one unsupported file", {QUrl::fromLocalFile(text)}, 0, 0, false},
        {"several, none supported", {QUrl::fromLocalFile(text), QUrl::fromLocalFile(text)}, 0, 1, false},
        {"three, one supported",
         {QUrl::fromLocalFile(text), QUrl::fromLocalFile(a), QUrl::fromLocalFile(text)}, 1, 0, false},
        {"one image", {QUrl::fromLocalFile(a)}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.merges.clear();
        prompts.messages.clear();
        window->dropAction(c.urls);
        EXPECT_EQ(prompts.merges.size(), c.merges);
        if (c.merges) { EXPECT_EQ(prompts.merges[0], QStringList{a}); }
        ASSERT_EQ(prompts.messages.size(), c.messages);
        if (c.messages) { EXPECT_EQ(prompts.messages[0].text, "Unsupported file types"); }
        EXPECT_EQ(window->currentFileName() == a, c.opened);
    }
}

TEST_F(MainWindowTest, QuittingWithCancelKeepsTheWindowAndStoresNoLayout) {
    window->openImage(jpeg("base.jpg"), vov::ui::common_types::WB_DEFAULT);
    applyOperation();
    prompts.answer = QMessageBox::Cancel;
    // A new QCloseEvent starts accepted, so isAccepted() being false shows the close handler
    // ignored it.
    QCloseEvent refused;
    QCoreApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    // A refused close must not store the window layout.
    EXPECT_FALSE(QSettings().contains("Settings/geometry"));

    prompts.answer = QMessageBox::No;
    QCloseEvent accepted;
    QCoreApplication::sendEvent(window.get(), &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    // An accepted close stores the geometry and the metadata dock's visibility and area; the dock
    // was never shown, so it is stored as hidden on the right.
    EXPECT_TRUE(QSettings().contains("Settings/geometry"));
    EXPECT_FALSE(QSettings().value("Settings/MetaDLG/visible").toBool());
    EXPECT_EQ(QSettings().value("Settings/MetaDLG/visible/Area").toInt(), int(Qt::RightDockWidgetArea));
}

TEST_F(MainWindowTest, SaveIntoAMissingFolderNamesTheFile) {
    window->openImage(jpeg("base.jpg"), vov::ui::common_types::WB_DEFAULT);
    // The folder part of the path does not exist, so writing the .vav fails.
    files.answer = dir.filePath(QString::fromUtf8("нет/снимок.vav"));
    EXPECT_FALSE(window->save());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Error");
    // The error text must name the file, with its non-ASCII characters intact.
    EXPECT_TRUE(prompts.messages[0].text.contains(QString::fromUtf8("снимок.vav")))
        << prompts.messages[0].text.toStdString();
    // A failed first save records no saved file name.
    EXPECT_TRUE(window->savedFileName().isEmpty());
}

TEST_F(MainWindowTest, UnreadableFileNamesItselfInTheError) {
    const QString path = dir.filePath(QString::fromUtf8("повреждён.jpg"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Too short to be a real image, so decoding fails after the file has been found.
        file.write("\xff\xd8 not really a JPEG");
    }
    window->openImage(path, vov::ui::common_types::WB_DEFAULT);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Error");
    EXPECT_FALSE(prompts.messages[0].text.isEmpty());
    // U+FFFD would mean the non-ASCII file name was decoded wrongly on its way into the message.
    EXPECT_FALSE(prompts.messages[0].text.contains(QChar(0xFFFD)));
    // A failed open leaves no document current.
    EXPECT_TRUE(window->currentFileName().isEmpty());
}

}  // namespace
