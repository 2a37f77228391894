// Pictures of the Merge to HDR dialog on both tabs with files listed, its
// message about typed names of no file, its output settings, the folder chooser and the white-balance chooser, drawn
// under Xvfb and saved as PNG files in the build folder for a look by eye;
// each must show drawn widgets.

#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "editor/support/recording_modal_runner.h"
#include "editor/support/window_picture.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/merge/folder_dialog.h"
#include "ui/merge/merge_hdr_dlg.h"
#include "ui/merge/merge_settings_dlg.h"
#include "ui/files/select_wb_type.h"

namespace {

TEST(MergeScreenshotEnv, TheDialogs) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    QSettings().clear();
    QTemporaryDir dir;
    QStringList paths;
    for (const char* name : {"IMG_0998.CR2", "IMG_0999.CR2", "IMG_1000.CR2", "IMG_1001.CR2", "IMG_1002.CR2"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        paths << file.fileName();
    }
    QSettings().setValue("Settings/MergeLastFolder", dir.path());
    QSettings().setValue(folderDialog::kShotsPerSceneKey, 3);

    recordingModalRunner runner;
    runner.on_shown = [](QDialog& dialog, QObject&) {
        if (qobject_cast<folderDialogMac*>(&dialog)) dialog.accept();
    };
    MergeHDRDlg merge(nullptr);
    merge.setModalRunner(runner);
    merge.setCustomSourceImages(paths.mid(0, 3));
    vov_test::saveWindowPicture(merge, "merge_hdr_custom");
    auto* tabs = merge.findChild<QTabWidget*>("tabWidget");
    tabs->setCurrentIndex(1);
    merge.findChild<QPushButton*>("addImagesButton")->click();
    vov_test::saveWindowPicture(merge, "merge_hdr_batch");
    merge.close();

    // A name typed in the file dialog that names no file is said.
    struct typedNames : _file_dialog_seam {
        QStringList answer;
        QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) const override {
            return QString();
        }
        QStringList get_open_file_names(QWidget*, const QString&, const QString&, const QString&,
                                        QByteArray&) const override {
            return answer;
        }
    } files;
    files.answer = {paths[3], dir.filePath("IMG_1009.CR2"), dir.filePath("IMG_1010.CR2")};
    _file_dialog_seam::install(&files);
    int boxes = 0;
    runner.on_shown = [&boxes](QDialog& dialog, QObject&) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            ++boxes;
            vov_test::saveWindowPicture(*box, "merge_files_not_found");
            box->accept();
        }
    };
    MergeHDRDlg custom(nullptr);
    custom.setModalRunner(runner);
    custom.findChild<QPushButton*>("addImagesButton")->click();
    EXPECT_EQ(boxes, 1);
    _file_dialog_seam::install(nullptr);
    custom.close();

    MergeSettingsDlg settings(MT_BATCH, nullptr);
    vov_test::saveWindowPicture(settings, "merge_output_settings");
    folderDialogMac chooser(dir.path(), nullptr);
    vov_test::saveWindowPicture(chooser, "merge_folder_chooser");
    SelectWbType wb(nullptr);
    vov_test::saveWindowPicture(wb, "white_balance_chooser");
    QSettings().clear();
}

}  // namespace
