// Pictures of the two white-balance dialogs under Xvfb (their own ctest
// entry), saved in the build folder: white_balance_dialog.png with a source
// picked and the target placed on the disc, white_balance_manual_dialog.png
// with a picked white and a highlight recovery.

#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include "editor/support/editing_fixture.h"
#include "ui/widgets/color_rect.h"
#include "ui/widgets/color_samples_widget.h"
#include "ui/widgets/gamut_widget.h"
#include "ui/widgets/slider_dblclk.h"
#include "ui/operations/white_balance/white_balance_dlg.h"
#include "ui/operations/white_balance/white_balance_manual_dlg.h"

namespace {

class WhiteBalanceScreenshotEnv : public vov_test::EditingTest {
protected:
    static int colours(const QImage& image) {
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
        return int(seen.size());
    }
    // Saves the shown dialog's picture and checks that every control lies
    // inside it (the gamut picture scrolls inside its view).
    static QImage shoot(operationBaseDlg& dlg, const char* file) {
        QTest::qWait(200);
        const QImage picture = dlg.grab().toImage();
        EXPECT_TRUE(picture.save(QString(VOV_TEST_BUILD_DIR) + "/" + file));
        EXPECT_GT(colours(picture), 8) << "the dialog shows nothing";
        for (const QWidget* child : dlg.findChildren<QWidget*>()) {
            const bool scrolled = qobject_cast<const _gamut_widget*>(child) != nullptr;
            if (child->isVisible() && child->width() > 1 && !scrolled) {
                EXPECT_TRUE(dlg.rect().contains(QRect(child->mapTo(&dlg, QPoint(0, 0)), child->size())))
                    << child->metaObject()->className() << " " << child->objectName().toStdString();
            }
        }
        return picture;
    }
    // A colour as the pipette hands it to the row: chroma c, hue h.
    static vov::color::_bch picked(float c, float h) { return vov::color::_bch(1.f, c, h); }
};

TEST_F(WhiteBalanceScreenshotEnv, BothDialogsWithAPickedSource) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    QWidget parent;
    {
        whitebalanceDlg dlg(&parent);
        dlg.move(100, 100);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.samples()->setSourceColorValue(picked(0.3f, 0.6f));
        dlg.markerGamutChanging(QPoint(360, 430));
        dlg.markerGamutChanged(QPoint(360, 430));
        ASSERT_FALSE(dlg.isOutsideGamut());
        const QImage picture = shoot(dlg, "white_balance_dialog.png");
        // The source swatch shows the disc's colour under the source mark,
        // which is no grey.
        const QPoint source = dlg.gamutView()->getMarkerX();
        EXPECT_NE(source, QPoint(400, 400));
        const QColor swatch = dlg.samples()->findChild<_color_rect*>("sourceSwatch")->fillColor();
        EXPECT_EQ(swatch, dlg.gamut().displayColor(source));
        EXPECT_GT(std::abs(swatch.red() - swatch.blue()) + std::abs(swatch.green() - swatch.blue()), 20);
        // The view shows the disc: its pixel under the target mark is the
        // picture's.
        const QWidget* view = dlg.gamutView();
        const QPoint onView = dlg.gamutView()->getMarker() + dlg.gamutView()->pictureOffset() + QPoint(8, 0);
        if (view->rect().contains(onView)) {
            const QPoint inDialog = view->mapTo(&dlg, onView);
            const QColor shown = picture.pixelColor(inDialog);
            const QColor expected = dlg.gamut().displayColor(dlg.gamutView()->getMarker() + QPoint(8, 0));
            EXPECT_NEAR(shown.red(), expected.red(), 2);
            EXPECT_NEAR(shown.green(), expected.green(), 2);
            EXPECT_NEAR(shown.blue(), expected.blue(), 2);
        }
        dlg.close();
    }
    {
        whiteBalanceManualDlg dlg(&parent);
        dlg.move(100, 100);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.samples()->setSourceColorValue(picked(0.15f, 2.f));
        dlg.findChild<sliderDblclk*>("recoverySlider")->setValue(9);
        shoot(dlg, "white_balance_manual_dialog.png");
        const QColor swatch = dlg.samples()->findChild<_color_rect*>("sourceSwatch")->fillColor();
        EXPECT_NE(swatch, QColor(125, 125, 125)) << "the picked white is not shown";
        dlg.close();
    }
    QCoreApplication::processEvents();
}

}  // namespace
