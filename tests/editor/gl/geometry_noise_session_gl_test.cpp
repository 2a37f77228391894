// A new user's session under Xvfb with the real dialogs: a 24-megapixel
// JPEG is cropped by dragging on the view, resized to 50 % and cleaned of
// noise after the preview square was moved; the three steps are undone.
// A picture of the screen with each dialog and the view goes into the build
// folder: crop_dialog.png, resize_dialog.png, noise_dialog.png.

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "editor/support/main_window_fixture.h"
#include "support/command.h"
#include "ui/operations/geometry/crop_dlg.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/view/gl_scene.h"
#include "ui/operations/detail/noise_elimination_dlg.h"
#include "ui/operations/geometry/resize_dlg.h"
#include "ui/view/tools/tool_noise.h"

namespace {

class GeometryNoiseSession : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->resize(1200, 900);
        window->QWidget::show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
        glScene* view = window->view();
        QMouseEvent event(type, pos, view->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    void drag(QPoint from, QPoint to) {
        mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // The screen with the window and the dialog, saved in the build folder.
    QImage screenShot(const char* name) {
        QTest::qWait(200);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QString(VOV_TEST_BUILD_DIR) + "/" + name)) << name;
        return shot;
    }
    // Clicks OK once the dialog's button check (every 100 ms) has enabled it.
    static void clickOk(QWidget* dlg) {
        auto* ok = dlg->findChild<QPushButton*>("okButton");
        for (int i = 0; i < 100 && !ok->isEnabled(); ++i) QTest::qWait(50);
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    QSize size() const {
        const auto* image = state()->get_internal_image();
        return {image->get_width(), image->get_height()};
    }
};

TEST_F(GeometryNoiseSession, CropResizeAndNoiseThenUndoAll) {
    ASSERT_TRUE(vov_test::have_tool(vov_test::convert_tool())) << "ImageMagick makes the test photograph";
    const QString photo = dir.filePath("dusk 24mp.jpg");
    // The plasma is drawn at a sixteenth of the pixels and enlarged: drawn
    // at full size it costs ImageMagick half a minute of processor time.
    ASSERT_EQ(vov_test::run_command(vov_test::convert_tool() +
                                    " -size 1500x1000 plasma:fractal -seed 7 -resize 6000x4000! -quality 85 '" +
                                    photo.toStdString() + "'")
                  .status,
              0);
    window->openImage(photo, vov::ui::common_types::WB_DEFAULT);
    ASSERT_EQ(size(), QSize(6000, 4000));

    // Crop: a drag over the middle of the view.
    operationAction("Crop")->trigger();
    auto* crop = qobject_cast<cropDlg*>(window->operationDialog());
    ASSERT_NE(crop, nullptr);
    const QPoint centre = window->view()->rect().center();
    drag(centre - QPoint(200, 120), centre + QPoint(150, 100));
    const int w = crop->widthEdit()->text().toInt(), h = crop->heightEdit()->text().toInt();
    EXPECT_GT(w, 1000);
    EXPECT_GT(h, 1000);
    const QImage cropShot = screenShot("crop_dialog.png");
    EXPECT_FALSE(cropShot.isNull());
    clickOk(crop);
    ASSERT_EQ(size(), QSize(w, h));

    // Resize to 50 %.
    operationAction("Resize")->trigger();
    auto* resize = qobject_cast<resizeDlg*>(window->operationDialog());
    ASSERT_NE(resize, nullptr);
    resize->unitList()->setCurrentIndex(1);
    emit resize->unitList()->activated(1);
    resize->widthEdit()->clear();
    QTest::keyClicks(resize->widthEdit(), "50");
    screenShot("resize_dialog.png");
    clickOk(resize);
    ASSERT_EQ(size(), QSize(w / 2, h / 2));

    // Noise: the square dragged to another place, then OK.
    operationAction("Noise Elimination")->trigger();
    auto* noise = qobject_cast<noiseEliminationDlg*>(window->operationDialog());
    ASSERT_NE(noise, nullptr);
    toolNoise* square = window->view()->getNoiseTool();
    const cQuad before = square->getPreviewArea();
    QPoint inside(-1, -1);
    for (int y = 0; y < window->view()->height() && inside.x() < 0; y += 5)
        for (int x = 0; x < window->view()->width(); x += 5)
            if (before.pointInQuad(window->view()->getPixelCoord({x, y}) + QPoint(-20, -20)) &&
                before.pointInQuad(window->view()->getPixelCoord({x, y}))) {
                inside = {x, y};
                break;
            }
    ASSERT_GE(inside.x(), 0) << "the square is on the view";
    drag(inside, inside - QPoint(60, 40));
    EXPECT_NE(square->getPreviewArea().x(), before.x());
    EXPECT_EQ(noise->getPreviewStatus(), operationBaseDlg::PREVIEW_RESULT);
    screenShot("noise_dialog.png");
    auto* ok = noise->findChild<QPushButton*>("okButton");
    for (int i = 0; i < 100 && !ok->isEnabled(); ++i) QTest::qWait(50);
    noise->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(noise));
    QTest::keyClick(noise, Qt::Key_Return);
    EXPECT_EQ(window->operationDialog(), nullptr);
    EXPECT_EQ(window->undoManager()->get_undo_count(), 4u);

    window->undo_to_position(3);
    EXPECT_EQ(size(), QSize(6000, 4000));
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
}

}  // namespace
