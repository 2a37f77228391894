// Save As in the real window: the chosen format's settings dialog comes up
// with nothing read from the settings, its answer reaches the file, Cancel
// writes nothing, and "Original quality settings" is offered only when the
// document was last saved with the same suffix.

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>

#include "editor/support/main_window_fixture.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/iobase/input_driver.h"

namespace {

class OutputSettingsSaveAs : public MainWindowTest {
protected:
    // Records the dialog that comes up and answers it with the button that
    // reads `answer`, after `act` has worked on it.
    void answerWith(const QString& answer, std::function<void(QDialog&)> act = {}) {
        prompts.settings_runner.on_shown = [this, answer, act](QDialog& dialog, QObject&) {
            shown.push_back(dialog.objectName());
            if (const auto boxes = dialog.findChildren<QCheckBox*>(QRegularExpression("^checkBoxOriginalQuality")); !boxes.isEmpty())
                offered.push_back(boxes.front()->isEnabled());
            if (act) act(dialog);
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text() == answer) return button->click();
            ADD_FAILURE() << "no button " << answer.toStdString();
            dialog.reject();
        };
    }

    std::vector<QString> shown;
    std::vector<bool> offered;
};

TEST_F(OutputSettingsSaveAs, TheChosenFormatsDialogComesUp) {
    struct Case {
        const char* name;
        const char* dialog;
    };
    window->openImage(jpeg("base.jpg"), vov::ui::common_types::WB_DEFAULT);
    answerWith("Cancel");
    for (const Case& c : {Case{"a.vav", "vavSettingClass"}, Case{"a.tif", "TIFFDialog"},
                          Case{"a.jpg", "JpegDialog"}, Case{"a.exr", "ExrDialog"}}) {
        SCOPED_TRACE(c.name);
        shown.clear();
        files.answer = dir.filePath(c.name);
        EXPECT_FALSE(window->saveAs());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front(), c.dialog);
        EXPECT_FALSE(QFile::exists(files.answer)) << "Cancel writes nothing";
    }
    EXPECT_TRUE(QSettings().allKeys().filter("Batch Output").isEmpty());
}

TEST_F(OutputSettingsSaveAs, TheAcceptedChoiceReachesTheFile) {
    window->openImage(jpeg("base.jpg"), vov::ui::common_types::WB_DEFAULT);
    answerWith("OK", [](QDialog& dialog) { dialog.findChild<QRadioButton*>("radio16bpp")->setChecked(true); });
    files.answer = dir.filePath("out.tif");
    ASSERT_TRUE(window->saveAs());
    vov::configuration::_config_params params;
    params.set_string("file", files.answer.toStdWString());
    std::unique_ptr<vov::image::_internal_image> image;
    ASSERT_NO_THROW(image.reset(vov::io::_input_driver().create_image(vov::g_task_controller_dummy,
                                                                      vov::cmss::_cmss(true), params)));
    QProcess tiffinfo;
    tiffinfo.start("tiffinfo", {files.answer});
    ASSERT_TRUE(tiffinfo.waitForFinished(30000)) << "tiffinfo (libtiff-tools) is needed";
    EXPECT_TRUE(QString::fromLocal8Bit(tiffinfo.readAllStandardOutput()).contains("Bits/Sample: 16"));
}

TEST_F(OutputSettingsSaveAs, OriginalQualityIsOfferedOnlyForTheSuffixLastSavedTo) {
    window->openImage(jpeg("base.jpg"), vov::ui::common_types::WB_DEFAULT);
    answerWith("OK");
    struct Case {
        const char* name;
        bool offered;
    };
    // Not saved yet; then saved as JPEG; a different suffix; the case counts.
    for (const Case& c : {Case{"one.jpg", false}, Case{"two.jpg", true}, Case{"three.JPG", false},
                          Case{"four.tif", false}, Case{"five.tif", true}}) {
        SCOPED_TRACE(c.name);
        offered.clear();
        files.answer = dir.filePath(c.name);
        ASSERT_TRUE(window->saveAs());
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered.front(), c.offered);
    }
}

}  // namespace
