// The open-file dialog with preview: what it keeps in the settings, the
// white-balance choice that only the camera raw filter enables, and what
// getOpenFileName hands back.

#include "ui/files/c_file_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/files/supported_file_formats.h"
#include "editor/support/editing_fixture.h"
#include "support/synthetic_dng.h"
#include "ui/files/c_preview_file_meta_data.h"

namespace c_file_dialog_test {

using vov::ui::common_types::e_wb_type;

// SetUp clears the four settings keys the dialog reads and writes, so one test's saved size, state
// or white balance never reaches another test.
class FileDialog : public vov_test::EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        QSettings().remove("Settings/fileDialogState");
        QSettings().remove("Settings/fileDialogCbWhiteBalance");
        QSettings().remove("Settings/fileDialogWidth");
        QSettings().remove("Settings/fileDialogHeight");
    }
    void TearDown() override {
        SetUp();  // the keys go again
        EditingTest::TearDown();
    }

    // The white-balance combo belongs to the preview's metadata widget, not to the embedded
    // browser.
    static QComboBox* combo(const cFileDialog& dialog) { return dialog.metaWidget()->getCbWhiteBalance(); }

    // Runs getOpenFileName; `act` answers once the dialog is up.
    QString run(const QString& filter, QString selected, e_wb_type& wb, std::function<void(cFileDialog&)> act) {
        // The zero-delay timer fires once the modal loop inside getOpenFileName is running, so act
        // finds the dialog as the active modal widget. getOpenFileName returns only after act has
        // ended it.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<cFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        // selected is a by-value copy, so the filter the dialog writes back stays local to run. wb
        // comes back through the caller's reference.
        return cFileDialog::getOpenFileName(nullptr, "Open", m_dir.path(), filter, &selected, &wb);
    }

    QTemporaryDir m_dir;
};

// Closing from the title bar saves the combo index, the browser state and the size. A fresh dialog
// then restores them over its own List view mode.
TEST_F(FileDialog, TheSettingsComeBackAtTheNextShow) {
    QByteArray state;
    {
        cFileDialog first;
        first.getFileDialog()->setViewMode(QFileDialog::Detail);
        first.show();
        combo(first)->setCurrentIndex(2);
        first.resize(700, 520);
        first.close();  // from the title bar: everything is kept
        state = first.getFileDialog()->saveState();
    }
    EXPECT_EQ(QSettings().value("Settings/fileDialogCbWhiteBalance").toInt(), 2);
    EXPECT_EQ(QSettings().value("Settings/fileDialogState").toByteArray(), state);

    cFileDialog second;
    second.getFileDialog()->setViewMode(QFileDialog::List);
    second.show();
    // The stored index 2 comes back as the "Manual" entry.
    EXPECT_EQ(combo(second)->currentText(), "Manual");
    EXPECT_EQ(second.size(), QSize(700, 520));
    EXPECT_EQ(second.getFileDialog()->viewMode(), QFileDialog::Detail);
}

// With only the width stored, the dialog keeps its form size of 615 by 483 instead of pairing 900
// with a default height. The combo stays at index 0.
TEST_F(FileDialog, OneSizeKeyAloneLeavesTheFormSize) {
    QSettings().setValue("Settings/fileDialogWidth", 900);
    cFileDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(615, 483));
    EXPECT_EQ(combo(dialog)->currentIndex(), 0);
}

TEST_F(FileDialog, CancellingThroughTheBrowserKeepsNoSettings) {
    e_wb_type wb = vov::ui::common_types::WB_MANUAL;
    const QString chosen = run("All files (*)", "All files (*)", wb, [](cFileDialog& dialog) {
        dialog.resize(800, 600);
        // Rejecting the embedded browser ends the dialog without the title-bar close, so the 800
        // by 600 size is not saved and wb keeps WB_MANUAL.
        dialog.getFileDialog()->reject();
    });
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(wb, vov::ui::common_types::WB_MANUAL);
    EXPECT_FALSE(QSettings().contains("Settings/fileDialogWidth"));
}

TEST_F(FileDialog, OnlyTheCameraRawFilterOffersTheWhiteBalance) {
    _supported_file_formats formats(FA_OPEN, FT_NONE);
    const QString raw = formats.get_filter(FT_RAW);
    const QString jpeg = formats.get_filter(FT_JPEG);
    const QString dng = m_dir.filePath("shot.dng");
    // A synthetic DNG written into the temporary directory gives the dialog a real file to preview
    // and return.
    std::ofstream(dng.toStdString(), std::ios::binary) << vov_test::synthetic_dng(vov_test::_dng_shot{});

    struct Case { const QString& filter; e_wb_type expected; };
    // Under the camera raw filter, the "As shot" choice comes back as WB_AS_SHOT. Under JPEG the
    // combo is disabled and wb becomes WB_DEFAULT, even though index 1 was picked.
    for (const Case& c : {Case{raw, vov::ui::common_types::WB_AS_SHOT}, Case{jpeg, vov::ui::common_types::WB_DEFAULT}}) {
        SCOPED_TRACE(c.filter.toStdString());
        e_wb_type wb = vov::ui::common_types::WB_MANUAL;
        bool enabled = false;
        const QString chosen = run(formats.get_filter(true), c.filter, wb, [&](cFileDialog& dialog) {
            // Calling the slots directly drives filter choice, preview and acceptance without
            // clicking in the browser.
            dialog.filterSelected(c.filter);
            combo(dialog)->setCurrentIndex(1);  // "As shot"
            enabled = combo(dialog)->isEnabled();
            dialog.fileDialogCurrentChanged(dng);
            dialog.fileDialogAccepted();
        });
        EXPECT_EQ(enabled, c.filter == raw);
        EXPECT_EQ(chosen, dng);
        EXPECT_EQ(wb, c.expected);
    }
}

// The browser is a non-native QFileDialog inside the window. Its currentChanged signal sets both
// the dialog's fileName and the metadata widget's filaName. A file that does not exist gives "n/a"
// as the first fact.
TEST_F(FileDialog, TheBrowserIsEmbeddedAndItsCurrentFileIsPreviewed) {
    cFileDialog dialog;
    QFileDialog* browser = dialog.getFileDialog();
    EXPECT_TRUE(browser->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(browser->isWindow());
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    const QString missing = m_dir.filePath("none.jpg");
    emit browser->currentChanged(missing);
    EXPECT_EQ(dialog.fileName(), missing);
    EXPECT_EQ(dialog.metaWidget()->filaName(), missing);
    EXPECT_EQ(dialog.metaWidget()->factTexts().first(), "n/a");
}

}  // namespace c_file_dialog_test
