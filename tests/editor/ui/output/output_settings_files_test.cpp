// What the output settings dialogs choose reaches the files: each
// configuration written through the library's output driver, read back by
// the reference tools (libtiff's tiffinfo, ImageMagick's identify,
// OpenEXR's exrheader) and, for Vav, by the editor's own reader.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include "core/facade/doraravovoz.h"
#include "editor/support/output_settings_fixture.h"
#include "editor/support/saved_images.h"
#include "ui/output/exr_setting_dlg.h"
#include "ui/output/jpeg_setting_dlg.h"
#include "ui/output/tiff_setting_dlg.h"
#include "ui/output/vav_setting.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/meta/meta_adapter_float.h"

namespace {

using vov::configuration::_config_params;

// The chooser's answer for every browse; its size on disk is compared with the byte count tiffinfo
// reports, so the file must exist.
const QString kProfile = "/usr/share/color/icc/colord/AdobeRGB1998.icc";

class OutputSettingsFiles : public vov_test::OutputSettingsTest {
protected:
    // The library with its drivers.
    void SetUp() override {
        OutputSettingsTest::SetUp();
        // Brings up the library and its drivers; TearDown releases it before the base fixture
        // tears down, the reverse order of SetUp.
        _doraravovoz::instance();
    }
    void TearDown() override {
        _doraravovoz::release();
        OutputSettingsTest::TearDown();
    }

    // Writes a small image with the dialog's configuration; the file's path.
    QString write(baseSetting& dialog, const QString& name) {
        // A copy, so the file key is added without touching the dialog.
        _config_params params = dialog.getConfiguration();
        const QString path = folder.filePath(name);
        params.set_string("file", path.toStdWString());
        auto image = vov_test::ramp_internal(40, 30);
        // The path is returned whether or not the save worked; a failed save then shows up as
        // missing text in the tool's output.
        vov::io::_output_driver().save_image(vov::cmss::_cmss(true), *image, params,
                                             vov::g_task_controller_dummy);
        return path;
    }
    // What the tool prints about the file.
    static QString tool(const QString& program, QStringList args) {
        // A missing tool counts as a failure, not a skip, and its empty output fails the later
        // checks too.
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            ADD_FAILURE() << program.toStdString() << " is needed to read the files back";
            return QString();
        }
        QProcess process;
        process.start(program, args);
        // Waits up to a minute; whatever output arrived is read either way.
        if (!process.waitForFinished(60000)) ADD_FAILURE() << program.toStdString() << " did not finish";
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    // Every case writes the same name into this temporary folder, overwriting the previous file.
    QTemporaryDir folder;
};

TEST_F(OutputSettingsFiles, TiffBitsAndProfile) {
    struct Case {
        const char* radio;
        bool embed;
        const char* expected;
    };
    // Float is tried only without embedding, since float drops the profile.
    const Case cases[] = {
        {"radio8bpp", false, "Bits/Sample: 8"},
        {"radio16bpp", false, "Bits/Sample: 16"},
        {"radio32bpp", false, "IEEE floating point"},
        {"radio8bpp", true, "Bits/Sample: 8"},
        {"radio16bpp", true, "Bits/Sample: 16"},
    };
    files.answer = kProfile;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.radio) + (c.embed ? " embedded" : ""));
        tiffSettingDlg dialog(false, QString(), nullptr);
        child<QRadioButton>(dialog, c.radio).setChecked(true);
        if (c.embed) {
            child<QCheckBox>(dialog, "checkBoxEnableICC").setChecked(true);
            child<QPushButton>(dialog, "buttonBrowseIcc").click();
        }
        const QString info = tool("tiffinfo", {write(dialog, "out.tif")});
        EXPECT_TRUE(info.contains(c.expected)) << info.toStdString();
        const QString icc = QString("ICC Profile: <present>, %1 bytes").arg(QFileInfo(kProfile).size());
        // The byte count must equal the size of kProfile, showing the whole profile was embedded;
        // without embedding the line must be absent.
        EXPECT_EQ(info.contains(icc), c.embed) << info.toStdString();
    }
}

TEST_F(OutputSettingsFiles, JpegQualityAndProgressiveCoding) {
    struct Case {
        int position;
        bool progressive;
        const char* quality;
    };
    // Only position 1 is written progressive, so each case also checks that the other two are not.
    for (const Case& c : {Case{0, false, "Quality: 75"}, Case{1, true, "Quality: 90"}, Case{2, false, "Quality: 98"}}) {
        SCOPED_TRACE(c.quality);
        jpegSettingDlg dialog(false, QString(), nullptr);
        child<QSlider>(dialog, "sliderQuality").setValue(c.position);
        child<QCheckBox>(dialog, "checkBoxProgressive").setChecked(c.progressive);
        const QString info = tool("identify", {"-verbose", write(dialog, "out.jpg")});
        EXPECT_TRUE(info.contains(c.quality)) << info.toStdString();
        // identify reports progressive files as "Interlace: JPEG".
        EXPECT_EQ(info.contains("Interlace: JPEG"), c.progressive) << info.toStdString();
    }
}

TEST_F(OutputSettingsFiles, ExrCompression) {
    struct Case {
        const char* radio;
        const char* list;
        const char* codec;
        const char* expected;
    };
    const Case cases[] = {
        {"radioButtonNoCompression", nullptr, nullptr, "compression (type compression): none"},
        {"radioButtonLosslessCompression", "comboBoxLosslessCompression", "zips", "compression (type compression): zip, individual scanlines"},
        {"radioButtonLosslessCompression", "comboBoxLosslessCompression", "rle", "compression (type compression): run-length encoding"},
        {"radioButtonLossyCompression", "comboBoxLossyCompression", "piz", "compression (type compression): piz"},
        {"radioButtonLossyCompression", "comboBoxLossyCompression", "pxr24", "compression (type compression): pxr24"},
        {"radioButtonLossyCompression", "comboBoxLossyCompression", "b44a", "compression (type compression): b44a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        exrSettingDlg dialog(false, QString(), nullptr);
        child<QRadioButton>(dialog, c.radio).setChecked(true);
        // No compression has no list to choose from.
        if (c.list) child<QComboBox>(dialog, c.list).setCurrentText(c.codec);
        const QString info = tool("exrheader", {write(dialog, "out.exr")});
        EXPECT_TRUE(info.contains(c.expected)) << info.toStdString();
    }
}

TEST_F(OutputSettingsFiles, VavPrecisionReadsBack) {
    // Stored 4 is slider position 4, precision 0.2.
    store("Settings/Batch Output/vav/quality", 4);
    vavSetting dialog(false, "Settings/Batch Output/vav", nullptr);
    _config_params params;
    params.set_string("file", write(dialog, "out.vav").toStdWString());
    std::unique_ptr<vov::image::_internal_image> image(
        vov::io::_input_driver().create_image(vov::g_task_controller_dummy, vov::cmss::_cmss(true), params));
    const auto& blocks = image->get_meta().get_format_blocks();
    // The reader must find the iVav block, and its precision tag must equal a float tag of 0.2.
    ASSERT_TRUE(blocks.count("iVav"));
    EXPECT_EQ(blocks.at("iVav").get_tag("iVavPrecision"),
              vov::image::_meta_tag_write_float::create_tag(0.2f));
}

}  // namespace
