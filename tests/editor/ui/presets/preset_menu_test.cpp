// The Presets menu of an operation dialog and its name prompt, on a presets
// file in a temporary folder: what the menu lists, what its entries do and
// what reaches the file.

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

#include "editor/ui/operations/brightness_stand_in.h"
#include "core/files/background_file_jobs.h"
#include "core/presets/q_preset_manager.h"
#include "editor/support/recording_modal_runner.h"
#include "support/temp_folder.h"
#include "ui/presets/add_preset_dlg.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/presets/presets_file_chooser.h"
#include "ui/presets/q_preset_menu.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using vov_test::brightnessStandIn;

// Builds a preset whose only parameter is EV, kept as text. The tests compare whole items with ==,
// so the EV must be written as the dialog stores it, with two decimals: setDouble(1.5) is stored
// as "1.50" and -2.0 as "-2.00".
_preset_item evPreset(e_type type, const QString& description, enumPresetKindType kind, const QString& ev) {
    _preset_item item(type);
    item.set_description(description);
    item.set_kind(kind);
    item.set_param("EV", ev);
    return item;
}

// Each test gets its own temporary presets.xml. Every dialog the menus show modally goes through
// the recording runner instead of blocking. The name prompt is answered with the name member and a
// message box is recorded and closed.
class PresetMenu : public vov_test::EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // Set as the presets path before any dialog is opened, so that each menu reads and writes
        // this file.
        file = QString::fromStdString(folder.path()) + "/presets.xml";
        QPresetManager::setPresetsPath(file);
        // The name prompt gets the current name and its Ok is clicked. A message box is kept as
        // "title: text" and closed with Ok. Any other dialog is left alone. Tests may replace this
        // handler partway through.
        modal.on_shown = [this](QDialog& d, QObject&) {
            if (auto* prompt = qobject_cast<addPresetDlg*>(&d)) {
                prompt->lineEdit->setText(name);
                prompt->pushButtonOk->click();
            } else if (auto* box = qobject_cast<QMessageBox*>(&d)) {
                warnings.push_back(box->windowTitle() + ": " + box->text());
                box->button(QMessageBox::Ok)->click();
            }
        };
    }
    void TearDown() override {
        // The QPointer gives null for a dialog already destroyed, and deleting null does nothing,
        // so each dialog is freed at most once here.
        for (auto& d : dialogs) delete d.data();
        // The folder is a member and is destroyed only after TearDown returns, so flushing here
        // lets queued file work finish while the folder still exists.
        _background_file_jobs::instance().flush();  // before the folder goes
        // Removes the Settings/Presets group so a presets path set in this test does not carry
        // into the next one.
        QSettings().remove("Settings/Presets");
        EditingTest::TearDown();
    }

    // The returned reference stays valid until TearDown. The menu gets the fixture's runner so its
    // prompts and warnings are answered by the handler set in SetUp.
    brightnessStandIn& open(e_type type = e_type::OT_BRIGHTNESS_CONTRAST) {
        dialogs.emplace_back(new brightnessStandIn(nullptr, type));
        dialogs.back()->presetMenu()->setModalRunner(modal);
        return *dialogs.back();
    }
    // Separators are skipped, so the list holds the visible entries in menu order.
    static QStringList texts(const QMenu& menu) {
        QStringList out;
        for (const QAction* a : menu.actions())
            if (!a->isSeparator()) out << a->text();
        return out;
    }
    // Gives the first non-separator entry with exactly this text, or null. Callers trigger the
    // result at once, so an entry that is missing ends the test with a crash rather than a failed
    // check.
    static QAction* entry(const QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions())
            if (!a->isSeparator() && a->text() == text) return a;
        return nullptr;
    }
    // A fresh manager saves only these presets to the current path. In a void helper, ASSERT
    // returns from the helper only, and the test goes on.
    void save(const QList<_preset_item>& presets) {
        QPresetManager manager;
        manager.merge(presets);
        ASSERT_TRUE(manager.savePresets());
    }
    // Reads the file again on every call, so it shows what was written to disk and not any menu's
    // list in memory. It uses EXPECT because ASSERT needs a void function.
    QList<_preset_item> stored() const {
        QPresetManager manager;
        EXPECT_TRUE(manager.openPresets());
        return manager.getPresets();
    }

    vov_test::TempFolder folder;
    QString file;
    recordingModalRunner modal;
    QString name;  // what the name prompt is given
    // One entry for each message box, in the order they were shown.
    std::vector<QString> warnings;
    // QPointer lets TearDown skip dialogs that were already destroyed.
    std::vector<QPointer<brightnessStandIn>> dialogs;
};

// With no presets file, only the two fixed entries appear. The first OK writes a recent preset
// with an empty description.
TEST_F(PresetMenu, RecentAppearsAfterTheFirstOk) {
    auto& first = open();
    EXPECT_EQ(texts(*first.presetMenu()), (QStringList{"Add preset", "Default"}));
    first.field->setDouble(1.5, true);
    first.on_okButton_clicked();
    const auto recent = stored();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent.front(), evPreset(e_type::OT_BRIGHTNESS_CONTRAST, "", PKT_RECENT, "1.50"));

    auto& next = open();
    QMenu& menu = *next.presetMenu();
    EXPECT_EQ(texts(menu), (QStringList{"Add preset", "Default", "Recent"}));
    // Recent applies the stored EV and counts in applied. Default counts separately in defaults
    // and sets EV back to 0.
    entry(menu, "Recent")->trigger();
    EXPECT_EQ(next.applied, 1);
    EXPECT_EQ(next.ev, 1.5);
    entry(menu, "Default")->trigger();
    EXPECT_EQ(next.defaults, 1);
    EXPECT_EQ(next.ev, 0.0);

    // The next OK overwrites the one recent preset of the operation.
    next.field->setDouble(-2.0, true);
    next.on_okButton_clicked();
    // Exactly one preset is left, so OK replaces the operation's recent preset instead of adding a
    // second one.
    EXPECT_EQ(stored(), QList<_preset_item>{evPreset(e_type::OT_BRIGHTNESS_CONTRAST, "", PKT_RECENT, "-2.00")});
}

// Six presets are stored: two constant and two user presets for this operation, one user preset
// for another operation, and one of kind PKT_NONE.
TEST_F(PresetMenu, ConstantPresetsComeFirstAndNumbersRunOn) {
    const e_type mine = e_type::OT_BRIGHTNESS_CONTRAST;
    save({evPreset(mine, "Bright", PKT_USER, "2.00"), evPreset(mine, "Studio", PKT_CONST, "1.00"),
          evPreset(e_type::OT_TINT, "Tint's", PKT_USER, "3.00"), evPreset(mine, "Night", PKT_CONST, "-3.00"),
          evPreset(mine, "Dim", PKT_USER, "-1.00"), evPreset(mine, "Odd", PKT_NONE, "4.00")});
    auto& dlg = open();
    QMenu& menu = *dlg.presetMenu();
    // Constant presets come first in file order, then user presets. The other operation's preset
    // and the PKT_NONE one are left out.
    EXPECT_EQ(texts(menu), (QStringList{"Add preset", "Default", "Studio", "Night", "Bright", "Dim"}));
    std::vector<int> data;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator()) data.push_back(a->data().toInt());
    // Add preset carries 1 and Default carries 2. The presets carry 4 to 7 in menu order, with no
    // gap where the constant group ends.
    EXPECT_EQ(data, (std::vector<int>{1, 2, 4, 5, 6, 7}));

    entry(menu, "Bright")->trigger();
    EXPECT_EQ(dlg.ev, 2.0);
    entry(menu, "Night")->trigger();
    EXPECT_EQ(dlg.ev, -3.0);
    // applied counts one for each preset triggered, here Bright and then Night.
    EXPECT_EQ(dlg.applied, 2);

    // With "Add preset" disabled by invalid input the other entries work.
    dlg.presetMenu()->setEnableAddItem(false);
    EXPECT_FALSE(entry(menu, "Add preset")->isEnabled());
    entry(menu, "Dim")->trigger();
    EXPECT_EQ(dlg.ev, -1.0);
}

// The name typed into the prompt becomes a user preset holding the dialog's current EV. The menu
// lists it at once, without being built again.
TEST_F(PresetMenu, AddPresetStoresANamedUserPresetOnce) {
    auto& dlg = open();
    dlg.field->setDouble(2.0, true);
    name = "Warm";
    dlg.presetMenu()->addAction()->trigger();
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(stored(), QList<_preset_item>{evPreset(e_type::OT_BRIGHTNESS_CONTRAST, "Warm", PKT_USER, "2.00")});
    EXPECT_EQ(texts(*dlg.presetMenu()), (QStringList{"Add preset", "Default", "Warm"}));

    // A taken name: a warning, and nothing stored.
    dlg.field->setDouble(3.0, true);
    dlg.presetMenu()->addAction()->trigger();
    // The warning text is exact. The stored EV is still 2.00, so the 3.0 set before this add was
    // never written.
    EXPECT_EQ(warnings, std::vector<QString>{"Warning: Preset named Warm already exists"});
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().front().get_params().get_string("EV"), L"2.00");

    // The same name for another operation is another preset.
    auto& tint = open(e_type::OT_TINT);
    tint.presetMenu()->addAction()->trigger();
    EXPECT_EQ(stored().size(), 2);

    // A cancelled prompt stores nothing.
    modal.on_shown = [](QDialog& d, QObject&) { d.reject(); };
    name = "Other";
    dlg.presetMenu()->addAction()->trigger();
    EXPECT_EQ(stored().size(), 2);
}

// A truncated XML file is written, so the presets cannot be read.
TEST_F(PresetMenu, AnUnreadableFileLeavesAddAndDefault) {
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<operations><operation");
    broken.close();
    auto& dlg = open();
    EXPECT_EQ(texts(*dlg.presetMenu()), (QStringList{"Add preset", "Default"}));
    // RemoveAddItemMenu drops only Add preset. createMenu builds the list again, with Add preset
    // back at the top.
    dlg.presetMenu()->RemoveAddItemMenu();
    EXPECT_EQ(texts(*dlg.presetMenu()), QStringList{"Default"});
    dlg.presetMenu()->createMenu(e_type::OT_BRIGHTNESS_CONTRAST);
    EXPECT_EQ(texts(*dlg.presetMenu()), (QStringList{"Add preset", "Default"}));
}

// Two editors (or a dialog and the presets manager) at once: what the other
// saved after this menu was built survives this dialog's OK and its added
// presets.
TEST_F(PresetMenu, SavingKeepsWhatOthersSavedMeanwhile) {
    // The dialog's menu is built from a file holding only "Old". The second save then adds
    // "theirs" on disk behind its back.
    save({evPreset(e_type::OT_TINT, "Old", PKT_USER, "1.00")});
    auto& dlg = open();
    const auto theirs = evPreset(e_type::OT_SATURATION, "Theirs", PKT_USER, "5.00");
    save({evPreset(e_type::OT_TINT, "Old", PKT_USER, "1.00"), theirs});

    dlg.field->setDouble(1.0, true);
    name = "Mine";
    // Adding must merge into the file as it now is on disk, not write the snapshot taken when the
    // menu was built.
    dlg.presetMenu()->addAction()->trigger();
    const auto added = evPreset(e_type::OT_BRIGHTNESS_CONTRAST, "Mine", PKT_USER, "1.00");
    EXPECT_TRUE(stored().contains(theirs));
    EXPECT_TRUE(stored().contains(added));

    const auto later = evPreset(e_type::OT_TINT, "Later", PKT_USER, "2.00");
    // A separate manager adds "Later" after the add. The OK that follows must keep it along with
    // the recent preset.
    QPresetManager other;
    ASSERT_TRUE(other.openPresets());
    other.insertPresetItem(later);
    ASSERT_TRUE(other.savePresets());
    dlg.on_okButton_clicked();
    const auto after = stored();
    EXPECT_TRUE(after.contains(theirs));
    EXPECT_TRUE(after.contains(later));
    EXPECT_TRUE(after.contains(added));
    EXPECT_TRUE(after.contains(evPreset(e_type::OT_BRIGHTNESS_CONTRAST, "", PKT_RECENT, "1.00")));
}

// A name of blanks alone is refused as the empty one is: Ok stays off,
// Return does nothing, and nothing reaches the file or the menu.
TEST_F(PresetMenu, ABlankNameIsRefusedAsTheEmptyOne) {
    // One dialog serves all three blanks. The handler is replaced on each pass and captures blank
    // and okEnabled by reference.
    auto& dlg = open();
    for (const char* blank : {"", "   ", "\t"}) {
        SCOPED_TRACE(testing::Message() << '"' << blank << '"');
        bool okEnabled = true;
        modal.on_shown = [&](QDialog& d, QObject&) {
            auto* prompt = qobject_cast<addPresetDlg*>(&d);
            ASSERT_NE(prompt, nullptr);
            prompt->lineEdit->setText(blank);
            okEnabled = prompt->pushButtonOk->isEnabled();
            QTest::keyClick(prompt->lineEdit, Qt::Key_Return);
            prompt->pushButtonOk->click();
            // After the refused Return and click the prompt is still open, so it is rejected to
            // end the modal run.
            if (prompt->isVisible()) prompt->reject();
        };
        dlg.presetMenu()->addAction()->trigger();
        EXPECT_FALSE(okEnabled);
        // No file exists at all, so nothing was saved, not even an empty list.
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(texts(*dlg.presetMenu()), (QStringList{"Add preset", "Default"}));
    }
}

// The prompt on its own: fixed title, group title and size, with Ok off until the field holds
// text.
TEST(AddPresetDlg, OkWaitsForAName) {
    addPresetDlg prompt(nullptr);
    EXPECT_EQ(prompt.windowTitle(), "Add preset");
    EXPECT_EQ(prompt.groupBox->title(), "Please type name");
    EXPECT_EQ(prompt.size(), QSize(250, 115));
    EXPECT_FALSE(prompt.pushButtonOk->isEnabled());
    QTest::keyClicks(prompt.lineEdit, " a ");
    EXPECT_TRUE(prompt.pushButtonOk->isEnabled());
    // The name comes back as typed, spaces included.
    EXPECT_EQ(prompt.getPresetName(), " a ");
    prompt.lineEdit->clear();
    EXPECT_FALSE(prompt.pushButtonOk->isEnabled());
    // Return in the empty field does not accept either.
    prompt.show();
    QTest::keyClick(prompt.lineEdit, Qt::Key_Return);
    // The Return is ignored: result() keeps its starting value of Rejected and the prompt stays
    // visible.
    EXPECT_EQ(prompt.result(), QDialog::Rejected);
    EXPECT_TRUE(prompt.isVisible());
    prompt.lineEdit->setText("Warm");
    QTest::keyClick(prompt.lineEdit, Qt::Key_Return);
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
}

// The presets file is chosen through the editor's file dialogs.
TEST_F(PresetMenu, ChoosingThePresetsFileGoesThroughTheFileDialogs) {
    // Stands in for the editor's file dialogs. It records each caption, checks that no parent is
    // passed, and answers with the set path, or an empty one.
    struct recordingFiles : _file_dialog_seam {
        mutable std::vector<QString> captions;
        QString answer;
        QString get_open_file_name(QWidget* parent, const QString& caption, const QString&, const QString&) const override {
            EXPECT_EQ(parent, nullptr);
            captions.push_back(caption);
            return answer;
        }
        QString get_save_file_name(QWidget* parent, const QString& caption, const QString&, const QString&,
                                   QString&) const override {
            EXPECT_EQ(parent, nullptr);
            captions.push_back(caption);
            return answer;
        }
    } files;
    _file_dialog_seam::install(&files);
    // true asks through the open dialog. The empty answer makes the choice fail.
    EXPECT_FALSE(QPresetManager::choosePresetsPath(true, presetsFileChooser()));
    files.answer = QString::fromStdString(folder.path()) + "/other.xml";
    // false asks through the save dialog. The path it answers becomes the presets path, as the
    // last check shows.
    EXPECT_TRUE(QPresetManager::choosePresetsPath(false, presetsFileChooser()));
    _file_dialog_seam::install(nullptr);
    EXPECT_EQ(files.captions, (std::vector<QString>{"Open presets file", "Save presets file"}));
    EXPECT_EQ(QPresetManager::getPresetsPath(), files.answer);
}

// Pictures of the real windows under Xvfb (its own ctest entry), saved in
// the build folder: the brightness dialog with its Presets menu open, and
// the name prompt.
class PresetScreenshotEnv : public PresetMenu {
protected:
    // Enough colours in the rectangle to be drawn widgets, not an empty area.
    static int colours(const QImage& image, const QRect& area) {
        // Bounds are inclusive, since QRect::bottom() and right() are the last row and column
        // inside the rectangle. A count above 8 is taken as drawn widgets.
        QSet<QRgb> seen;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) seen.insert(image.pixel(x, y));
        return int(seen.size());
    }
};

TEST_F(PresetScreenshotEnv, DialogWithItsPresetMenuAndTheNamePrompt) {
    // Grabbing from the screen needs a real X display. Under the offscreen platform the pictures
    // would show nothing.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    save({evPreset(e_type::OT_BRIGHTNESS_CONTRAST, "Studio", PKT_CONST, "1.00"),
          evPreset(e_type::OT_BRIGHTNESS_CONTRAST, "Evening", PKT_USER, "-1.00")});
    auto& dlg = open();
    dlg.field->setDouble(1.5, true);
    // Placing the dialog at 100,100 keeps the screen's top-left pixel uncovered. The background
    // check further down samples that pixel.
    dlg.move(100, 100);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QMenu& menu = *dlg.presetMenu();
    // Opens the menu at the presets button's bottom-left corner, in global coordinates, so it lies
    // just below the button.
    menu.popup(dlg.presetsButton()->mapToGlobal(QPoint(0, dlg.presetsButton()->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Exposure does not mean painting has finished. The short wait gives the dialog and menu time
    // to draw before the grab.
    QTest::qWait(200);
    const QRect dialogArea = dlg.frameGeometry().united(menu.geometry());
    // Window 0 grabs from the whole screen in screen coordinates, so the area must be the union of
    // the dialog's frame and the menu.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, dialogArea.x(), dialogArea.y(),
                                                                     dialogArea.width(), dialogArea.height()).toImage();
    menu.close();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString(VOV_TEST_BUILD_DIR) + "/preset_menu_open.png"));
    // Moves the screen rectangles into the picture's coordinates. Intersecting with shot.rect()
    // keeps colours() from reading pixels outside the image.
    const QRect menuInShot = menu.geometry().translated(-dialogArea.topLeft());
    const QRect dialogInShot = dlg.geometry().translated(-dialogArea.topLeft());
    EXPECT_GT(colours(shot, menuInShot.intersected(shot.rect())), 8) << "the menu shows nothing";
    EXPECT_GT(colours(shot, dialogInShot.intersected(shot.rect())), 8) << "the dialog shows nothing";
    // The menu is drawn over the screen's background, which differs from it.
    EXPECT_NE(shot.pixel(menuInShot.center()), QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1, 1).toImage().pixel(0, 0));

    addPresetDlg prompt(&dlg);
    prompt.lineEdit->setText("Evening glow");
    prompt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prompt));
    QTest::qWait(100);
    const QImage picture = prompt.grab().toImage();
    EXPECT_TRUE(picture.save(QString(VOV_TEST_BUILD_DIR) + "/add_preset_dialog.png"));
    // grab() returns device pixels, so the fixed 250x115 is scaled by the ratio. At ratio 2 that
    // is 500x230.
    EXPECT_EQ(picture.size(), QSize(250, 115) * picture.devicePixelRatio());
    EXPECT_GT(colours(picture, picture.rect()), 8);
}

}  // namespace
