// Pictures of the Merge to HDR dialog on both tabs with files listed, its
// output settings, the folder chooser and the white-balance chooser, drawn
// under Xvfb and saved as PNG files in the build folder for a look by eye;
// each must show drawn widgets.

#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "editor/recording_modal_runner.h"
#include "ui/folder_dialog.h"
#include "ui/merge_hdr_dlg.h"
#include "ui/merge_settings_dlg.h"
#include "ui/select_wb_type.h"

namespace {

void picture(QDialog& dialog, const QString& name) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(100);
    const QImage shot = dialog.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString(VOV_TEST_BUILD_DIR) + "/" + name + ".png"));
    QSet<QRgb> seen;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) seen.insert(shot.pixel(x, y));
    EXPECT_GT(seen.size(), 8) << name.toStdString() << " shows nothing";
}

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
    picture(merge, "merge_hdr_custom");
    auto* tabs = merge.findChild<QTabWidget*>("tabWidget");
    tabs->setCurrentIndex(1);
    merge.findChild<QPushButton*>("addImagesButton")->click();
    picture(merge, "merge_hdr_batch");
    merge.close();

    MergeSettingsDlg settings(MT_BATCH, nullptr);
    picture(settings, "merge_output_settings");
    folderDialogMac chooser(dir.path(), nullptr);
    picture(chooser, "merge_folder_chooser");
    SelectWbType wb(nullptr);
    picture(wb, "white_balance_chooser");
    QSettings().clear();
}

}  // namespace
