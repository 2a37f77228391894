// The white-balance question before a camera raw file opens: what each
// answer gives, and that the Open File helper opens nothing when it is
// cancelled.

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>

#include <gtest/gtest.h>

#include "editor/support/recording_modal_runner.h"
#include "support/synthetic_dng.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/files/open_dialog_helper.h"
#include "ui/files/select_wb_type.h"

namespace {

using vov::ui::common_types::e_wb_type;

// The caller's type starts as As shot, so "OK untouched" proves that OK writes the combo's Default
// back, while a cancel leaves the caller's value even after Manual was picked.
TEST(SelectWbType, AnswersWhatTheUserChose) {
    struct Case {
        const char* name;
        int activated;  // the row the user picks, or -1 for none
        bool accept;
        bool expected;
        e_wb_type type;  // the caller's type afterwards; it holds "As shot" before
    };
    const Case cases[] = {
        {"OK untouched", -1, true, true, vov::ui::common_types::WB_DEFAULT},
        {"Manual, then Cancel", 2, false, false, vov::ui::common_types::WB_AS_SHOT},
        {"As shot, then OK", 1, true, true, vov::ui::common_types::WB_AS_SHOT},
        {"Default, then OK", 0, true, true, vov::ui::common_types::WB_DEFAULT},
        {"Manual, then OK", 2, true, true, vov::ui::common_types::WB_MANUAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recordingModalRunner runner;
        // The runner calls this once the dialog is up, in place of a user.
        runner.on_shown = [&](QDialog& dialog, QObject&) {
            EXPECT_EQ(dialog.windowTitle(), "Select White Balance Mode");
            auto* combo = dialog.findChild<QComboBox*>("comboBox");
            ASSERT_NE(combo, nullptr);
            ASSERT_EQ(combo->count(), 3);
            EXPECT_EQ(combo->currentText(), "Default");
            if (c.activated >= 0) {
                combo->setCurrentIndex(c.activated);
                // The row is set and activated is emitted by hand, since a row change made in code
                // alone counts as no choice (next test).
                emit combo->activated(c.activated);
            }
            if (c.accept)
                dialog.accept();
            else
                dialog.reject();
        };
        e_wb_type type = vov::ui::common_types::WB_AS_SHOT;  // the caller's
        EXPECT_EQ(SelectWbType::showWBTypeDialog("/x.dng", type, runner), c.expected);
        EXPECT_EQ(type, c.type);
    }
}

TEST(SelectWbType, ACodeChangeOfTheRowIsNoChoice) {
    SelectWbType chooser(nullptr);
    // The row changes by code only, with no activated signal, so the chooser's type stays
    // WB_DEFAULT.
    chooser.findChild<QComboBox*>("comboBox")->setCurrentIndex(2);
    EXPECT_EQ(chooser.getWbType(), vov::ui::common_types::WB_DEFAULT);
}

// Only the plain open call is overridden, returning the one prepared path.
struct pickedFile : _file_dialog_seam {
    QString path;
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) const override {
        return path;
    }
};

TEST(SelectWbType, CancelInTheOpenDialogOpensNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    pickedFile picked;
    picked.path = dir.filePath("shot.dng");
    // A real DNG is written so that the helper finds a camera raw file and asks the white-balance
    // question.
    std::ofstream(picked.path.toStdString(), std::ios::binary) << vov_test::synthetic_dng(vov_test::_dng_shot{});
    _file_dialog_seam::install(&picked);

    // The standard chooser runs modally: find it once it is up and answer.
    struct Case {
        bool accept;
        bool opens;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.accept ? "OK" : "Cancel");
        bool asked = false;
        // A zero-delay timer runs only once the event loop turns, which happens inside the modal
        // chooser's own loop, so the chooser is the active modal widget by then.
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<SelectWbType*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            asked = true;
            if (c.accept)
                chooser->accept();
            else
                chooser->reject();
        });
        _open_dialog_helper helper;
        QString path;
        EXPECT_EQ(helper.open(path), c.opens);
        // Confirms that the chooser was actually shown, so the result does not come from skipping
        // the question.
        EXPECT_TRUE(asked);
    }
    _file_dialog_seam::install(nullptr);
}

}  // namespace
