// A file that cannot be opened, by every way a file reaches the window: the
// photograph that was open stays, with its edits, its history and its name,
// and the error box names the file before the library's own message. The
// same for a paste that cannot be made, and for the ways that lead to the
// merge dialog: the photograph stays while the dialog is up and while the
// merge runs, and only a merged image replaces it. Among the files, a camera
// raw file that crashes the raw library: its reading ends, the editor does
// not.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

#include "core/document/undo_redo_manager.h"
#include "editor/support/main_window_fixture.h"
#include "editor/support/merge_brackets.h"
#include "editor/support/merging_prompts.h"
#include "support/found_files.h"
#include "ui/merge/folder_dialog.h"
#include "ui/files/wb_type_chooser_seam.h"
#include "ui/merge/merge_hdr_dlg.h"
#include "ui/window/recent_files_images.h"

namespace {

// The white balance of a camera raw file, asked before it is read: the
// default.
struct defaultWbChooser : _wb_type_chooser_seam {
    bool choose(const QString&, int& wb) const override {
        wb = vov::ui::common_types::WB_DEFAULT;
        return true;
    }
};

class FailedOpen : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        _wb_type_chooser_seam::install(&wbChooser);
    }
    void TearDown() override {
        _wb_type_chooser_seam::install(nullptr);
        MainWindowTest::TearDown();
    }

    // A file of `bytes` under an image's name.
    QString fakeImage(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The camera raw file that crashes the raw library, under `name`.
    QString crashingRaw(const QString& name) {
        QFile found(QString::fromStdString(vov_test::found::raw_model_name_overflow()));
        EXPECT_TRUE(found.open(QIODevice::ReadOnly));
        return fakeImage(name, found.readAll());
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

    // The photograph with its edits and history, as openEditedPhoto() left
    // it: what every route that does not end in a new image keeps.
    struct kept {
        _historic_image* shown;
        QString title;
    };
    kept openKeptPhoto() {
        answering->answer = QMessageBox::No;  // "save changes?" No: the edits may go
        window->closeImage();
        openEditedPhoto();
        answering->clear();
        return {state(), window->windowTitle()};
    }
    void expectKept(const kept& photo) {
        EXPECT_EQ(state(), photo.shown);
        EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
        EXPECT_EQ(window->undoManager()->get_redo_count(), 1u);
        EXPECT_TRUE(window->isModified());
        EXPECT_EQ(window->currentFileName(), dir.filePath("photo.jpg"));
        EXPECT_EQ(window->windowTitle(), photo.title);
        EXPECT_TRUE(window->actionSave()->isEnabled());
    }

    // The prompts installed in the window.
    recordingPrompts* answering = &prompts;
    defaultWbChooser wbChooser;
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
        QString path;
        QString message;  // the library's, as it stands in the box
    };
    const QString crash = crashingRaw("crash.3fr");
    const Broken kBroken[] = {
        {fakeImage("notes.jpg", "This is a text, not a photograph."), "Not a JPEG file: starts with 0x54 0x68"},
        {fakeImage("empty.jpg", ""), "Empty input file"},
        {crash, "The camera raw decoder stopped on the file '" + crash + "': killed by signal 6 (Aborted)"},
    };
    for (const Broken& broken : kBroken) {
        const QString& path = broken.path;
        for (const Route& route : kRoutes) {
            SCOPED_TRACE(std::string(route.name) + " " + path.toStdString());
            const kept photo = openKeptPhoto();

            route.open(*window, files, path);

            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].icon, QMessageBox::Critical);
            EXPECT_EQ(prompts.messages[0].title, "Error");
            EXPECT_EQ(prompts.messages[0].text, "Can't open the file \"" + path + "\":\n" + broken.message);
            expectKept(photo);
        }
    }
}

// The question comes before the file is read, once; the photograph goes
// only when the new one is in.
TEST_F(FailedOpen, AReadableFileReplacesThePhotoAfterOneQuestion) {
    const QString other = jpeg("other.jpg", 32, 24);
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.name);
        openKeptPhoto();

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

// ---- paste ----------------------------------------------------------------

// A paste comes after the one question and replaces the photograph only
// with the state made from the clipboard's image. The display's profile is
// what that image is read in: one that names colours instead of converting
// them makes the paste fail.
TEST_F(FailedOpen, APasteReplacesThePhotoOnlyWithThePastedImage) {
    const QString namedColours = QString::fromStdString(vov_test::debian_profile("colord/x11-colors.icc"));
    ASSERT_TRUE(QFile::exists(namedColours)) << "colord-data's named-colour profile is needed";
    window->openImage(jpeg("clip.jpg", 32, 24), vov::ui::common_types::WB_DEFAULT);
    window->_copy_slot();
    struct Case {
        const char* what;
        QMessageBox::StandardButton answer;
        QString profile;
        bool pasted;
        size_t messages;
    };
    const Case kCases[] = {
        {"the image cannot be read in the display's profile", QMessageBox::No, namedColours, false, 1},
        {"the question is cancelled", QMessageBox::Cancel, vov_test::kColordSRGB, false, 0},
        {"the image is pasted", QMessageBox::No, vov_test::kColordSRGB, true, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const kept photo = openKeptPhoto();
        m_display.set_path(c.profile);
        prompts.answer = c.answer;

        window->_paste_slot();

        m_display.set_path(vov_test::kColordSRGB);
        EXPECT_EQ(prompts.questions, std::vector<QString>({"Would you like to save changes before closing?"}));
        ASSERT_EQ(prompts.messages.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(prompts.messages[0].icon, QMessageBox::Critical);
            EXPECT_EQ(prompts.messages[0].title, "Error");
        }
        if (c.pasted) {
            EXPECT_EQ(window->currentFileName(), "Undefined");
            EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
            EXPECT_EQ(window->getImageWidthHeight().value("width").toInt(), 32);
        } else {
            expectKept(photo);
        }
    }
}

// ---- the merge routes -----------------------------------------------------

class FailedMerge : public FailedOpen {
protected:
    void SetUp() override {
        FailedOpen::SetUp();
        _main_window_prompts::install(&merging);
        answering = &merging;
    }

    // Three exposures "<prefix>0.jpg" to "<prefix>2.jpg" in `folder`.
    static QStringList bracket(const QString& folder, const std::string& prefix) {
        QDir().mkpath(folder);
        QStringList paths;
        for (const QFileInfo& file : vov_test::write_jpeg_bracket(folder.toStdString(), 48, 32, prefix))
            paths << file.absoluteFilePath();
        return paths;
    }

    mergingPrompts merging;
};

// Each way to the merge dialog with the files to merge; the menu's dialog
// starts empty and the user adds them there.
struct MergeRoute {
    const char* name;
    std::function<void(MainWindow&, const QStringList&)> open;
    bool addsInDialog;
};

const MergeRoute kMergeRoutes[] = {
    {"drop of several files",
     [](MainWindow& w, const QStringList& paths) {
         QList<QUrl> urls;
         for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
         w.dropAction(urls);
     },
     false},
    {"command line of several files",
     [](MainWindow& w, const QStringList& paths) { w.startWithArguments(QStringList{"arozezor"} + paths, 1); },
     false},
    {"desktop hand-off of several files", [](MainWindow& w, const QStringList& paths) { w.finishExport(paths); },
     false},
    {"File > Merge to HDR", [](MainWindow& w, const QStringList&) { w.action(_window_action::Merge)->trigger(); },
     true},
};

// The user picks the files where the route did not, then acts.
void inMergeDialog(mergingPrompts& merging, const MergeRoute& route, const QStringList& sources,
                   std::function<void(QDialog&)> act) {
    merging.dialogs.on_shown = [&route, sources, act](QDialog& dialog, QObject&) {
        if (route.addsInDialog) qobject_cast<MergeHDRDlg*>(&dialog)->setCustomSourceImages(sources);
        act(dialog);
    };
}

void click(QDialog& dialog, const char* button) { dialog.findChild<QPushButton*>(button)->click(); }

TEST_F(FailedMerge, EveryRouteKeepsThePhotoItsEditsAndItsHistory) {
    // Two good exposures and a third that is no picture.
    QStringList unreadable = bracket(dir.filePath("broken"), "IMG_010").mid(0, 2);
    unreadable << fakeImage("IMG_0102.jpg", "This is a text, not a photograph.");
    const QStringList good = bracket(dir.filePath("good"), "IMG_020");
    // Two camera raw exposures and a raw file that crashes the raw library
    // (under the others' extension, which the dialog asks for).
    QDir().mkpath(dir.filePath("raw"));
    QStringList crashing;
    for (const QFileInfo& shot : vov_test::write_dng_bracket(dir.filePath("raw").toStdString()).mid(0, 2))
        crashing << shot.absoluteFilePath();
    crashing << crashingRaw("raw/shot2.dng");

    enum class End { Cancelled, Unreadable, Stopped };
    struct Case {
        const char* name;
        End end;
        const QStringList& sources;
        QString error;  // the box's text when a frame cannot be read
    };
    const Case kCases[] = {
        {"dialog cancelled", End::Cancelled, good, {}},
        {"a frame cannot be read", End::Unreadable, unreadable, "Not a JPEG file: starts with 0x54 0x68"},
        {"a raw frame crashes the raw library", End::Unreadable, crashing,
         "The camera raw decoder stopped on the file '" + crashing.last() + "': killed by signal 6 (Aborted)"},
        {"merge stopped", End::Stopped, good, {}},
    };
    for (const Case& c : kCases) {
        for (const MergeRoute& route : kMergeRoutes) {
            SCOPED_TRACE(std::string(route.name) + ", " + c.name);
            const kept photo = openKeptPhoto();
            const int shown = merging.dialogs.calls;
            inMergeDialog(merging, route, c.sources, [&c](QDialog& dialog) {
                click(dialog, c.end == End::Cancelled ? "cancelButton" : "mergeButton");
            });
            QMetaObject::Connection stop;
            if (c.end == End::Stopped) stop = vov_test::cancel_at_first_percentage();

            route.open(*window, c.sources);

            QObject::disconnect(stop);
            _progress_reporter::get()->clear_abort();
            EXPECT_EQ(merging.dialogs.calls, shown + 1);
            EXPECT_EQ(merging.questions, std::vector<QString>({"Would you like to save changes before closing?"}));
            if (c.end == End::Unreadable) {
                ASSERT_EQ(merging.messages.size(), 1u);
                EXPECT_EQ(merging.messages[0].icon, QMessageBox::Critical);
                EXPECT_EQ(merging.messages[0].title, "Error");
                EXPECT_EQ(merging.messages[0].text, c.error);
            } else {
                EXPECT_TRUE(merging.messages.empty());
            }
            expectKept(photo);
        }
    }
}

// Cancel in the question keeps the photograph and shows no dialog.
TEST_F(FailedMerge, CancelledQuestionShowsNoDialog) {
    const QStringList good = bracket(dir.filePath("good"), "IMG_020");
    for (const MergeRoute& route : kMergeRoutes) {
        SCOPED_TRACE(route.name);
        const kept photo = openKeptPhoto();
        merging.answer = QMessageBox::Cancel;
        const int shown = merging.dialogs.calls;
        inMergeDialog(merging, route, good, [](QDialog& dialog) { click(dialog, "cancelButton"); });
        route.open(*window, good);
        EXPECT_EQ(merging.dialogs.calls, shown);
        EXPECT_EQ(merging.questions.size(), 1u);
        expectKept(photo);
    }
}

// The question comes before the dialog, once; the photograph and its
// history go only when the merged image takes their place.
TEST_F(FailedMerge, AMergedImageReplacesThePhotoAfterOneQuestion) {
    const QStringList good = bracket(dir.filePath("good"), "IMG_020");
    for (const MergeRoute& route : kMergeRoutes) {
        SCOPED_TRACE(route.name);
        openKeptPhoto();
        inMergeDialog(merging, route, good, [](QDialog& dialog) { click(dialog, "mergeButton"); });

        route.open(*window, good);

        EXPECT_EQ(merging.questions, std::vector<QString>({"Would you like to save changes before closing?"}));
        EXPECT_TRUE(merging.messages.empty());
        EXPECT_EQ(window->currentFileName(), "hdr-0200-0202");
        EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
        EXPECT_FALSE(window->undoManager()->can_redo());
        EXPECT_TRUE(window->isModified());
        EXPECT_TRUE(window->savedFileName().isEmpty());
        EXPECT_EQ(window->getImageWidthHeight().value("width").toInt(), 48);
    }
}

// A manual white balance is chosen over the merged image: the photograph is
// gone before its dialog comes, which stays over the merged image.
TEST_F(FailedMerge, AManualWhiteBalanceMergeBalancesTheMergedImageAlone) {
    const QStringList good = bracket(dir.filePath("good"), "IMG_020");
    openKeptPhoto();
    merging.dialogs.on_shown = [&good](QDialog& dialog, QObject&) {
        qobject_cast<MergeHDRDlg*>(&dialog)->setCustomSourceImages(good);
        dialog.findChild<QComboBox*>("comboWBType")->setCurrentIndex(vov::ui::common_types::WB_MANUAL);
        click(dialog, "mergeButton");
    };
    window->action(_window_action::Merge)->trigger();

    ASSERT_NE(window->operationDialog(), nullptr);
    EXPECT_EQ(window->operationDialog()->getType(), vov::ui::common_types::_operation_type::OT_WHITE_BALANCE_MANUAL);
    EXPECT_EQ(window->currentFileName(), "hdr-0200-0202");
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
    EXPECT_FALSE(window->undoManager()->can_redo());
    EXPECT_TRUE(merging.messages.empty());
}

// A batch merge writes its files and leaves the photograph as it was.
TEST_F(FailedMerge, ABatchMergeLeavesThePhotoAlone) {
    const QString source = dir.filePath("scenes");
    bracket(source, "IMG_030");
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    QSettings settings;
    settings.setValue("Settings/MergeOutputFolder", out);
    settings.setValue("Settings/MergeLastFolder", source);
    settings.setValue(folderDialog::kShotsPerSceneKey, 3);

    const kept photo = openKeptPhoto();
    merging.dialogs.on_shown = [](QDialog& dialog, QObject&) {
        if (qobject_cast<folderDialogMac*>(&dialog)) {
            dialog.accept();
        } else if (qobject_cast<MergeHDRDlg*>(&dialog)) {
            dialog.findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
            click(dialog, "addImagesButton");
            click(dialog, "mergeButton");
        }
    };
    window->mergeImage();

    ASSERT_EQ(merging.messages.size(), 1u);
    EXPECT_EQ(merging.messages[0].text,
              "Merge to HDR complete!\n\nThe merged images are in '" + out + "'.");
    EXPECT_EQ(QDir(out).entryList({"hdr-0300-0302.*"}, QDir::Files).size(), 1);
    expectKept(photo);
}

}  // namespace
