// The open-file dialog's preview: the facts each format gives (checked
// against exiftool for JPEG), the white-balance choice, and the thumbnail,
// read on the loader thread, of the current file only.

#include "ui/files/c_preview_file_meta_data.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "core/metadata/preview_filedialog_metadata.h"
#include "editor/support/editing_fixture.h"
#include "editor/support/saved_images.h"
#include "support/command.h"
#include "support/found_files.h"
#include "support/synthetic_dng.h"
#include "ui/files/c_image_preview_loader.h"
#include "ui/files/c_widget_image.h"
#include "vivirovar/meta/meta_adapter_string.h"

namespace c_preview_file_meta_data_test {

// The text each of the five fact fields shows when the file gives it no value; every test compares
// whole lists of five, in the order size, model, time, exposure, f-number.
const QString kNa = "n/a";

// Each test saves its files into a fresh temporary folder and points the one panel at them in
// turn; facts() is the only path from a file to the texts compared.
class PreviewFacts : public vov_test::EditingTest {
protected:
    // Only joins the name to the temporary folder; no file is created, so names like "noextension"
    // stay paths of nothing.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A 64 x 48 ramp saved in the format, with the TIFF block's texts given.
    QString saved(const QString& name, const char* format, const wchar_t* model = nullptr,
                  const wchar_t* datetime = nullptr) {
        // Every saved picture is 64 x 48, which is why the size fact reads "64x48" for each saved
        // format.
        auto image = vov_test::ramp_internal(64, 48);
        auto& tiff = image->get_meta().get_format_blocks()["TIFF"];
        // A null text leaves the tag out altogether, so the matching fact reads n/a rather than an
        // empty string.
        if (model) tiff.put_tag("Model", vov::image::_meta_tag_write_string::create_tag(model));
        if (datetime) tiff.put_tag("DateTime", vov::image::_meta_tag_write_string::create_tag(datetime));
        vov_test::save_image(*image, path(name).toStdString(), format);
        return path(name);
    }

    // setFileName must come first: factTexts reads what the panel took from the last file set.
    QStringList facts(const QString& file) {
        m_panel.setFileName(file);
        return m_panel.factTexts();
    }

    // The panel, and with it its thumbnail load, goes before the library.
    void TearDown() override {
        // m_panel is a reference into m_owned, so nothing may use it after this reset.
        m_owned.reset();
        EditingTest::TearDown();
    }

    QTemporaryDir m_dir;
    // m_panel binds *m_owned in its initializer, so it must stay declared after m_owned, which
    // members initialise first in declaration order.
    std::unique_ptr<cPreviewFileMetaData> m_owned = std::make_unique<cPreviewFileMetaData>();
    cPreviewFileMetaData& m_panel = *m_owned;
};

// -s3 prints the bare value and -n the unconverted number, so FNumber comes back as "2.8" rather
// than a formatted text; stderr is dropped and trailing line ends stripped, and a failing run
// gives an empty string that fails the comparisons.
std::string exiftool(const char* tag, const QString& file, bool numeric = false) {
    std::string out = vov_test::run_command(std::string("exiftool -s3 ") + (numeric ? "-n " : "") + "-" + tag + " " +
                                            vov_test::quoted(file.toStdString()) + " 2>/dev/null")
                          .out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

double ratio(const QString& text) {
    const QStringList parts = text.split('/');
    return parts.size() == 2 ? parts[0].toDouble() / parts[1].toDouble() : text.toDouble();
}

TEST_F(PreviewFacts, APathWithoutAnExtensionShowsNothing) {
    // A readable TIFF is shown first, so the n/a results below prove that the earlier facts are
    // cleared, not merely never set.
    m_panel.setFileName(saved("plain.tif", "tiff", L"Cam T"));
    // "ends." has a dot but nothing after it, so both names carry no usable extension.
    for (const QString& name : {path("noextension"), path("ends.")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(facts(name), QStringList({kNa, kNa, kNa, kNa, kNa}));
    }
    // The extension is whatever follows the last dot, even across a slash, and a name without a
    // dot comes back whole.
    EXPECT_EQ(GetFileExtension("/a/b.c/name"), "c/name");
    EXPECT_EQ(GetFileExtension("name"), "name");
}

TEST_F(PreviewFacts, ATiffShowsItsSizeModelAndTime) {
    const QString tif = saved("shot.tif", "tiff", L"Cam T", L"2020:01:02 03:04:05");
    EXPECT_EQ(facts(tif), QStringList({"64x48", "Cam T", "2020:01:02 03:04:05", kNa, kNa}));
}

TEST_F(PreviewFacts, FormatsWithoutCameraFactsShowTheSizeOnly) {
    // A 3 x 2 Radiance picture, flat RGBE pixels.
    const QString hdr = path("scene.hdr");
    {
        std::ofstream out(hdr.toStdString(), std::ios::binary);
        // "-Y 2 +X 3" gives 2 rows of 3 pixels, hence the "3x2" expected below; six four-byte RGBE
        // pixels follow with no run-length coding.
        out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 3\n";
        for (int i = 0; i < 6; ++i) out << char(128) << char(64) << char(32) << char(129);
    }
    // Two of the files are saved through the library and the Radiance one is written by hand
    // above; each should show only its size.
    for (const QString& file : {saved("scene.exr", "exr"), hdr, saved("scene.vav", "vav")}) {
        SCOPED_TRACE(file.toStdString());
        const QString size = file == hdr ? "3x2" : "64x48";
        EXPECT_EQ(facts(file), QStringList({size, kNa, kNa, kNa, kNa}));
    }
}

TEST_F(PreviewFacts, AJpegShowsWhatExiftoolReads) {
    ASSERT_TRUE(vov_test::have_tool("exiftool")) << "exiftool is the independent reading of the JPEG";
    const QString jpg = saved("shot.jpg", "jpeg");
    // exiftool writes the camera tags into the saved JPEG, and the assertion stops the test if it
    // failed to do so.
    ASSERT_EQ(vov_test::run_command("exiftool -q -overwrite_original -Model='Cam J' '-ModifyDate=2021:05:06 07:08:09' "
                                    "-ExposureTime=1/200 -FNumber=2.8 " +
                                    vov_test::quoted(jpg.toStdString()))
                  .status,
              0);
    const QStringList shown = facts(jpg);
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0].toStdString(), exiftool("ImageSize", jpg));
    EXPECT_EQ(shown[1].toStdString(), exiftool("Model", jpg));
    EXPECT_EQ(shown[2].toStdString(), exiftool("ModifyDate", jpg));
    EXPECT_EQ(shown[3].toStdString(), exiftool("ExposureTime", jpg));
    // The f-number is compared as a number, since the panel may show a fraction or a decimal while
    // exiftool with -n gives a decimal.
    EXPECT_DOUBLE_EQ(ratio(shown[4]), std::stod(exiftool("FNumber", jpg, true)));
}

// A camera raw file that crashes the raw library shows what a file that
// cannot be read shows.
TEST_F(PreviewFacts, ARawFileThatCrashesTheRawLibraryShowsNothing) {
    const QString crash = path("crash.3fr");
    // The found file is copied under a camera raw extension, so the panel treats it as raw.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(vov_test::found::raw_model_name_overflow()), crash));
    _preview_filedialog_metadata read;
    // The reader itself refuses the file, so the n/a row below comes from that refusal.
    EXPECT_FALSE(read.create(crash.toStdWString()));
    EXPECT_EQ(facts(crash), QStringList({kNa, kNa, kNa, kNa, kNa}));
}

TEST_F(PreviewFacts, ACameraRawWithoutExifShowsLibRawFacts) {
    vov_test::_dng_shot shot;
    // Without EXIF, the time and the other facts can come only from LibRaw.
    shot.exif = false;
    shot.datetime = "2020:01:02 03:04:05";
    const QString dng = path("shot.dng");
    std::ofstream(dng.toStdString(), std::ios::binary) << vov_test::synthetic_dng(shot);

    _preview_filedialog_metadata read;
    ASSERT_TRUE(read.create(dng.toStdWString()));
    std::wstring when;
    ASSERT_TRUE(read.get_tag(_preview_filedialog_metadata::DATETIME, when));
    // The time the camera wrote, back in local time, as asctime writes it.
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 2 January 2020 at 03:04:05; tm_isdst
    // -1 lets mktime decide whether summer time applies.
    local.tm_year = 120, local.tm_mon = 0, local.tm_mday = 2, local.tm_hour = 3, local.tm_min = 4,
    local.tm_sec = 5, local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    char expected[64];
    // asctime writes a fixed 25-character text ending in a newline, well within the 64-byte
    // buffer.
    asctime_r(localtime_r(&seconds, &local), expected);
    // The reader's tag keeps asctime's trailing newline, while the panel trims it (below).
    EXPECT_EQ(QString::fromStdWString(when), QString::fromLatin1(expected));

    const QStringList shown = facts(dng);
    EXPECT_EQ(shown[0], "64x48");
    EXPECT_EQ(shown[1], "Raw 1");
    EXPECT_EQ(shown[2], QString::fromLatin1(expected).trimmed());
    // LibRaw's numbers as stored: without EXIF it knows neither.
    EXPECT_EQ(shown[3], "0");
    EXPECT_EQ(shown[4], "0");
}

TEST_F(PreviewFacts, ACameraRawWithExifShowsTheExifFacts) {
    const QString dng = path("exif.dng");
    // The default shot carries EXIF, so exposure and aperture come from it and not from LibRaw.
    std::ofstream(dng.toStdString(), std::ios::binary) << vov_test::synthetic_dng(vov_test::_dng_shot{});
    const QStringList shown = facts(dng);
    EXPECT_EQ(shown[0], "64x48");
    EXPECT_EQ(shown[1], "Raw 1");
    EXPECT_DOUBLE_EQ(ratio(shown[3]), 1.0 / 125);
    // EXPECT_NEAR allows for an f-number that is stored as a ratio and does not convert exactly to
    // 5.6.
    EXPECT_NEAR(ratio(shown[4]), 5.6, 1e-6);
}

TEST_F(PreviewFacts, TheWhiteBalanceChoiceMapsToItsType) {
    QComboBox* combo = m_panel.getCbWhiteBalance();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 0);
    struct Case { int index; vov::ui::common_types::e_wb_type type; };
    for (const Case& c : {Case{1, vov::ui::common_types::WB_AS_SHOT}, Case{2, vov::ui::common_types::WB_MANUAL},
                          Case{0, vov::ui::common_types::WB_DEFAULT}}) {
        combo->setCurrentIndex(c.index);
        EXPECT_EQ(m_panel.getWbType(), c.type) << c.index;
    }
    // An empty combo has current index -1, which still maps to WB_DEFAULT.
    combo->clear();
    EXPECT_EQ(m_panel.getWbType(), vov::ui::common_types::WB_DEFAULT);
}

// Thumbnails from a reader the test holds back: each file's thumbnail is a
// plain image of the colour its name gives.
class PreviewThumbnail : public vov_test::EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // The reader is a static on cImagePreviewLoader, so it serves every loader until TearDown
        // clears it.
        cImagePreviewLoader::setThumbnailReader([this](const QString& path) {
            // Each read first signals m_started, then blocks on m_go, so the test learns that a
            // read began and decides when it ends.
            m_started.release();
            m_go.acquire();
            QImage image(10, 8, QImage::Format_RGB32);
            // QColor parses the path as a colour name, so the file "red" gives a red thumbnail.
            image.fill(QColor(path));
            return image;
        });
    }
    void TearDown() override {
        // Reads still blocked are released before the widget goes, because destroying the widget
        // waits for its load and would otherwise hang.
        m_go.release(100);
        m_widget.reset();
        cImagePreviewLoader::setThumbnailReader({});
        EditingTest::TearDown();
    }
    // Whether a read began within 5 s, handling the widget's events meanwhile.
    bool readStarted() {
        // 500 tries of 10 ms each give the 5 s limit.
        for (int i = 0; i < 500; ++i) {
            if (m_started.tryAcquire(1, 10)) return true;
            // Events are handled between tries so that signals queued by the loader reach the
            // widget while the test waits.
            QCoreApplication::processEvents();
        }
        return false;
    }
    // Both semaphores start with no permits, so no read passes m_go until the test releases one.
    QSemaphore m_started, m_go;
    std::unique_ptr<cWidgetImage> m_widget = std::make_unique<cWidgetImage>();
};

TEST_F(PreviewThumbnail, AFileSetWhileTheFirstLoadsIsTheOnlyOneShown) {
    QSignalSpy shown(m_widget.get(), &cWidgetImage::thumbnailLoaded);
    m_widget->setImageFile("red");
    ASSERT_TRUE(readStarted());
    m_widget->setImageFile("blue");
    // Red is released while blue is already the current file, so red's result must be dropped.
    m_go.release();  // the red one ends, superseded
    ASSERT_TRUE(readStarted()) << "the blue one is read next";
    // Any queued delivery of red's result arrives here, before the pixmap is checked to be still
    // empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_widget->getPixmap(), nullptr);
    m_go.release();
    ASSERT_TRUE(shown.wait(5000));
    // Exactly one signal: red's finished read emitted nothing.
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown[0][0].toString(), "blue");
    ASSERT_NE(m_widget->getPixmap(), nullptr);
    EXPECT_EQ(m_widget->getPixmap()->toImage().pixelColor(0, 0), QColor("blue"));
}

TEST_F(PreviewThumbnail, DestroyingTheWidgetWaitsForItsLoad) {
    m_widget->setImageFile("red");
    ASSERT_TRUE(readStarted());
    cImagePreviewLoader* loader = m_widget->loader();
    EXPECT_TRUE(loader->isRunning());
    // The load is released, and the reset below races its end; either ordering must leave the
    // widget able to go.
    m_go.release();
    m_widget.reset();  // with the load running or just ended: no crash, no leak
}

TEST_F(PreviewThumbnail, ASmallThumbnailIsStretchedAndClippedToItsOwnSize) {
    // Ten permits up front mean no read ever blocks in this test.
    m_go.release(10);
    m_widget->resize(40, 32);
    QSignalSpy shown(m_widget.get(), &cWidgetImage::thumbnailLoaded);
    m_widget->setImageFile("red");
    ASSERT_TRUE(shown.wait(5000));
    QImage painted(40, 32, QImage::Format_RGB32);
    painted.fill(Qt::white);
    // The widget is painted onto a white image, so white pixels show where the thumbnail did not
    // reach.
    m_widget->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    // The 10 x 8 thumbnail covers the widget, but only its own 10 x 8 shows.
    EXPECT_EQ(painted.pixelColor(0, 0), QColor("red"));
    EXPECT_EQ(painted.pixelColor(9, 7), QColor("red"));
    EXPECT_EQ(painted.pixelColor(10, 0), QColor(Qt::white));
    EXPECT_EQ(painted.pixelColor(39, 31), QColor(Qt::white));
}

TEST_F(PreviewFacts, ARealThumbnailComesFromTheFile) {
    const QString dng = path("thumb.dng");
    // This fixture installs no scripted reader, so the thumbnail is read from the DNG itself.
    std::ofstream(dng.toStdString(), std::ios::binary) << vov_test::synthetic_dng(vov_test::_dng_shot{});
    cWidgetImage widget;
    QSignalSpy shown(&widget, &cWidgetImage::thumbnailLoaded);
    widget.setImageFile(dng);
    ASSERT_TRUE(shown.wait(10000));
    ASSERT_NE(widget.getPixmap(), nullptr);
    EXPECT_EQ(widget.getPixmap()->size(), QSize(16, 12));
}

}  // namespace c_preview_file_meta_data_test
