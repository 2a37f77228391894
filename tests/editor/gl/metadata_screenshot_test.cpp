// Pictures of the metadata dock (a JPEG's EXIF block, then the history of
// a VAV saved after edits) and of the open-file dialog with a camera raw
// file's thumbnail and facts, drawn under Xvfb and saved as PNG files in
// the build folder for a look by eye.

#include <QDockWidget>
#include <QFileDialog>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>

#include <fstream>

#include "editor/support/main_window_fixture.h"
#include "editor/support/window_picture.h"
#include "support/command.h"
#include "support/synthetic_dng.h"
#include "ui/files/c_file_dialog.h"
#include "ui/window/c_meta_data.h"
#include "ui/files/c_preview_file_meta_data.h"
#include "ui/files/c_widget_image.h"

namespace metadata_screenshot_test {

// Adds nothing to MainWindowTest; the name only groups the test.
class MetadataScreenshot : public MainWindowTest {};

TEST_F(MetadataScreenshot, TheDockAndTheOpenFileDialog) {
    // Stops at once on any other platform, before any window is shown.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    ASSERT_TRUE(vov_test::have_tool("exiftool")) << "exiftool gives the JPEG its EXIF block";
    const QString photo = jpeg("photo.jpg", 320, 240);
    // Writes camera, date and exposure tags into the JPEG; a nonzero exit stops the test.
    ASSERT_EQ(vov_test::run_command("exiftool -q -overwrite_original -Make=Acme -Model='Cam J' "
                                    "'-DateTimeOriginal=2021:05:06 07:08:09' -ExposureTime=1/200 -FNumber=2.8 "
                                    "-ISO=400 -FocalLength=35 " +
                                    vov_test::quoted(photo.toStdString()))
                  .status,
              0);

    window->resize(1100, 700);
    window->metadataDock()->show();
    window->openImage(photo, vov::ui::common_types::WB_DEFAULT);
    auto* panel = qobject_cast<cMetaData*>(window->metadataDock()->widget());
    ASSERT_NE(panel, nullptr);
    // The panel's model must hold an EXIF group before the picture is taken.
    ASSERT_FALSE(panel->model()->findItems("EXIF").isEmpty());
    vov_test::saveWindowPicture(*window, "metadata_dock_jpeg");

    // Two applied operations give the saved VAV a history; files.answer supplies the path that the
    // save asks for.
    applyOperation();
    applyOperation();
    files.answer = dir.filePath("photo.vav");
    ASSERT_TRUE(window->save());
    const auto history = panel->model()->findItems("Operations History");
    ASSERT_FALSE(history.isEmpty());
    // Scrolls to the second child of the first history entry so that it is in the picture.
    panel->treeView()->scrollTo(panel->model()->indexFromItem(history.first()->child(0)->child(1)));
    vov_test::saveWindowPicture(*window, "metadata_dock_vav_history");
    window->hide();

    vov_test::_dng_shot shot;
    shot.width = 640;
    shot.height = 480;
    shot.datetime = "2020:01:02 03:04:05";
    const QString raw = dir.filePath("shot.dng");
    // Writes a 640 by 480 synthetic DNG into the test folder.
    std::ofstream(raw.toStdString(), std::ios::binary) << vov_test::synthetic_dng(shot);
    cFileDialog dialog;
    dialog.getFileDialog()->setDirectory(dir.path());
    // The spy is set before the file is chosen, so the thumbnailLoaded signal cannot be missed.
    QSignalSpy loaded(dialog.metaWidget()->imageWidget(), &cWidgetImage::thumbnailLoaded);
    dialog.show();
    // Calls the slot directly rather than selecting the file in the dialog.
    dialog.fileDialogCurrentChanged(raw);
    // Waits up to ten seconds for the thumbnail signal.
    ASSERT_TRUE(loaded.wait(10000));
    ASSERT_NE(dialog.metaWidget()->imageWidget()->getPixmap(), nullptr);
    vov_test::saveWindowPicture(dialog, "open_file_dialog_preview");
}

}  // namespace metadata_screenshot_test
