// A file the library refuses, under Xvfb: the window shows the editor's own
// message box over it (open_refused.png in the build folder, for a person
// to look at: the box with the file and the library's reason over the
// window) and keeps working once the box is closed; with a photograph open
// the photograph stays (open_failed_keeps_photo.png). A web page no browser
// opens is named in the same kind of box (homepage_not_opened.png).

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <utility>

#include <gtest/gtest.h>

#include "editor/support/main_window_fixture.h"
#include "editor/ui/services/recording_url_opener.h"
#include "support/files.h"
#include "ui/view/gl_scene.h"

namespace {

// The prompts of the fixture, except that messages also show the editor's
// real box; a picture of the screen is taken while it is up, then the box
// is closed as a user would.
struct screenshotPrompts : recordingPrompts {
    QString shotPath;
    mutable QImage shot;
    mutable QRect box;

    void tell(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) const override {
        recordingPrompts::tell(parent, icon, title, text);
        QTimer::singleShot(1000, [this, parent] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            box = modal->frameGeometry();
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            // The saved picture: the window, with the box over it.
            shot.copy(parent ? parent->window()->frameGeometry() : shot.rect()).save(shotPath, "PNG");
            modal->close();
        });
        _main_window_prompts::tell(parent, icon, title, text);
    }
};

class RefusedFile : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        _main_window_prompts::install(&screen);
    }
    void shootInto(const char* picture) {
        screen.shotPath = QString(VOV_TEST_BUILD_DIR) + "/" + picture;
        QFile::remove(screen.shotPath);
    }
    void showWindow() {
        window->resize(1000, 700);
        ASSERT_TRUE(window->show(QStringList{"arozezor"}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(300);
    }

    screenshotPrompts screen;
};

TEST_F(RefusedFile, AJpegDeclaringAHugeSizeIsRefusedAndTheWindowKeepsWorking) {
    shootInto("open_refused.png");
    // A few hundred bytes whose frame header declares 65000 x 65000.
    const QString small = jpeg("small.jpg", 16, 16);
    std::string bytes = vov_test::read_file(small.toStdString());
    const std::size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    for (std::size_t at : {sof + 5, sof + 7}) {
        bytes[at] = char(65000 >> 8);
        bytes[at + 1] = char(65000 & 0xFF);
    }
    const QString huge = dir.filePath("huge.jpg");
    vov_test::write_bytes(huge.toStdString(), bytes);

    showWindow();
    window->openImage(huge, vov::ui::common_types::WB_DEFAULT);

    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(screen.messages[0].text.contains("image too large")) << screen.messages[0].text.toStdString();
    EXPECT_TRUE(window->currentFileName().isEmpty());

    // The picture: the box stood over the window, and the screen there is
    // not the window's own.
    ASSERT_FALSE(screen.shot.isNull()) << "the box did not come up";
    EXPECT_TRUE(QFile::exists(screen.shotPath));
    EXPECT_TRUE(window->frameGeometry().contains(screen.box.center())) << "the box is not over the window";
    const QImage windowOnly = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint inWindow = window->mapFromGlobal(screen.box.center());
    const QImage screenShot = screen.shot.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int dy = -20; dy <= 20; dy += 4)
        for (int dx = -60; dx <= 60; dx += 4) {
            const QPoint s = screen.box.center() + QPoint(dx, dy), w = inWindow + QPoint(dx, dy);
            if (screenShot.valid(s) && windowOnly.valid(w) && screenShot.pixel(s) != windowOnly.pixel(w)) ++differing;
        }
    EXPECT_GT(differing, 20) << "the picture shows no box: " << screen.shotPath.toStdString();

    // The window still opens a good photograph.
    const QString good = jpeg("good.jpg", 64, 48);
    window->openImage(good, vov::ui::common_types::WB_DEFAULT);
    EXPECT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(window->currentFileName(), good);
    EXPECT_EQ(window->getImageWidthHeight().value("width").toInt(), 64);
}

// The photograph, turned, stays in the window under the box, and after it.
TEST_F(RefusedFile, AFailedOpenLeavesThePhotographInTheWindow) {
    shootInto("open_failed_keeps_photo.png");
    showWindow();
    window->openImage(jpeg("photo.jpg", 640, 480), vov::ui::common_types::WB_DEFAULT);
    window->_rotate_cw_slot();
    // The turned photograph once drawn: two pictures of the view in a row agree.
    QImage before = window->view()->grabFramebuffer();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage now = window->view()->grabFramebuffer();
        return std::exchange(before, now) == now;
    }));
    const QString broken = dir.filePath("notes.jpg");
    vov_test::write_bytes(broken.toStdString(), "This is a text, not a photograph.");
    screen.answer = QMessageBox::No;

    window->openImage(broken, vov::ui::common_types::WB_DEFAULT);

    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text,
              "Can't open the file \"" + broken + "\":\nNot a JPEG file: starts with 0x54 0x68");
    ASSERT_FALSE(screen.shot.isNull()) << "the box did not come up";
    EXPECT_EQ(window->currentFileName(), dir.filePath("photo.jpg"));
    EXPECT_EQ(window->getImageWidthHeight().value("width").toInt(), 480) << "the turned photograph";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->view()->grabFramebuffer() == before; }))
        << "the view still shows it";
}

TEST_F(RefusedFile, AHomepageNoBrowserOpensIsNamed) {
    shootInto("homepage_not_opened.png");
    showWindow();
    urlRecorder nothing;
    nothing.answer = false;
    window->setUrlOpener(nothing);
    const QString domain = QCoreApplication::organizationDomain();
    QCoreApplication::setOrganizationDomain("https://maker.example/");
    window->action(_window_action::Homepage)->trigger();
    QCoreApplication::setOrganizationDomain(domain);
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(screen.messages[0].text.contains("https://maker.example/fromapp.html"));
    ASSERT_FALSE(screen.shot.isNull()) << "the box did not come up";
}

}  // namespace
