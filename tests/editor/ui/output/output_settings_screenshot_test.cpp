// Pictures of the output settings dialogs, the batch output options and the
// batch report with three rows (one wrapped), drawn under Xvfb and saved as
// PNG files in the build folder for a look by eye; each must show drawn
// widgets.

#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <memory>

#include "core/files/vov_file_type.h"
#include "editor/support/output_settings_fixture.h"
#include "editor/support/window_picture.h"
#include "ui/batch/batch_processing_error.h"
#include "ui/batch/batch_processing_options.h"
#include "ui/output/output_setting_dialogs.h"

namespace {

class OutputSettingsScreenshotEnv : public vov_test::OutputSettingsTest {
protected:
    static void picture(QDialog& dialog, const QString& name) {
        vov_test::saveWindowPicture(dialog, name);
        dialog.close();
    }
};

TEST_F(OutputSettingsScreenshotEnv, TheDialogs) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    struct Case {
        int type;
        const char* name;
    };
    for (const Case& c : {Case{FT_VAV, "output_settings_vav"}, Case{FT_TIFF, "output_settings_tiff"},
                          Case{FT_JPEG, "output_settings_jpeg"}, Case{FT_EXR, "output_settings_exr"}}) {
        SCOPED_TRACE(c.name);
        auto dialog = createOutputSetting(c.type, true, QString(), nullptr);
        picture(*dialog, c.name);
    }
    batchProcessingOptions options(nullptr);
    picture(options, "batch_output_options");
    // A long path and a long system message wrap in their rows.
    batchProcessingError report(
        nullptr,
        {{"/home/someone/pictures/holiday 2026/very long folder name/IMG_0042.CR2", "Unsupported file type"},
         {"/home/someone/pictures/" + QString(40, 'x') + "/scan.tif",
          "Can't write the file '/home/someone/merged/scan.tif': No space left on device. Free some space on the "
          "drive that holds the output folder, or choose another output folder, and run it again."},
         {"/home/someone/pictures/scan.tif", "Can't save image"}});
    picture(report, "batch_error_list");
}

}  // namespace
