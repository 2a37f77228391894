// The gamut view and two colour rows in a small window, as the colour
// dialogs will hold them, saved as PNG pictures in the build folder: one
// grabbed from the widget, one from the X screen (which shows what the
// swatches really paint on screen).

#include <memory>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/display/bitmap_image_rgb32.h"
#include "core/display/image_converter.h"
#include "editor/support/display_profile_double.h"
#include "helpers/image/ccol.h"
#include "ui/widgets/color_samples_widget.h"
#include "ui/widgets/gamut_widget.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"

namespace {

using vov::ccol::_c;

class ColorWidgetsScreenshotEnv : public testing::Test {
protected:
    static void SetUpTestSuite() { vov::init(); }
    void SetUp() override { QSettings().remove("Settings/ICC Profile"); }

    vov_test::FixedDisplayProfile m_display{vov_test::kColordSRGB};
};

TEST_F(ColorWidgetsScreenshotEnv, GamutViewAndColourRows) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    _image_converter converter;
    _c set;
    set.add_source(_c::_ch(0.45f, 2.2f));
    set.set_destination(0, _c::_ch(0.5f, 2.3f));
    const int side = 201;
    vov::image::_internal_image* internal = nullptr;
    const std::unique_ptr<_bitmap_image_rgb32> picture(
        converter.create_allowed_destination_image(set, 0, &internal, 0.25494695f, side));
    std::unique_ptr<vov::image::_internal_image> owned(internal);

    QWidget window;
    window.setWindowTitle("Colour widgets");
    auto* layout = new QVBoxLayout(&window);
    auto* gamut = new _gamut_widget(&window);
    gamut->setMinMaxZoom(0.5f, 3.f);
    gamut->setZoomStep(0.5f);
    gamut->setPixmap(QPixmap::fromImage(picture->toQImage()));
    gamut->getScrollArea()->setFixedSize(280, 280);
    layout->addWidget(gamut->getScrollArea(), 0, Qt::AlignHCenter);
    gamut->setZoomFactor(1.5f);
    const _c::_screen source = set.convert_destination_coords(0, side, set.get_source(0));
    const _c::_screen target = set.convert_destination_coords(0, side, set.get_destination(0));
    gamut->setMarkerX(QPoint(source.x, source.y));
    gamut->setMarker(QPoint(target.x, target.y));

    colorSamplesWidget* rows[2];
    // Row 0 holds the pair in the view; row 1 another colour moved.
    const vov::color::_bch colours[2] = {{1.f, 0.45f, 2.2f}, {1.f, 0.3f, -1.f}};
    const vov::color::_bch targets[2] = {{1.f, 0.5f, 2.3f}, {1.f, 0.35f, -0.8f}};
    for (int i = 0; i < 2; ++i) {
        rows[i] = new colorSamplesWidget(&window, i);
        rows[i]->setSourceColorValue(colours[i]);
        rows[i]->setTargetColorValue(targets[i]);
        rows[i]->setSourceColor(converter.get_color(colours[i]));
        rows[i]->setTargetColor(converter.get_color(targets[i]));
        rows[i]->forceEnableTargetEdit(true);
        layout->addWidget(rows[i]);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    gamut->update();
    QTest::qWait(200);

    const QString folder = QString(VOV_TEST_BUILD_DIR);
    const QImage grabbed = window.grab().toImage();
    EXPECT_TRUE(grabbed.save(folder + "/color_widgets_grab.png"));
    const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                              .toImage();
    ASSERT_FALSE(screen.isNull());
    EXPECT_TRUE(screen.save(folder + "/color_widgets_screen.png"));

    // The swatches paint their colours on screen.
    for (int i = 0; i < 2; ++i) {
        auto* swatch = rows[i]->findChild<QWidget*>("sourceSwatch");
        const QPoint centre = swatch->mapTo(&window, swatch->rect().center());
        EXPECT_EQ(QColor(screen.pixel(centre)).rgb(), converter.get_color(colours[i]).rgb()) << i;
        EXPECT_EQ(QColor(grabbed.pixel(centre)).rgb(), converter.get_color(colours[i]).rgb()) << i;
    }
    // The view shows the picture, centred: beside the source's mark (at the
    // widget's middle) the picture's own pixel.
    const QPoint middle = gamut->mapTo(&window, QPoint(156, 156));
    unsigned char r, g, b;
    picture->get_rgb(104, 104, r, g, b);
    const QColor centre(screen.pixel(middle));
    EXPECT_NEAR(centre.red(), r, 12);
    EXPECT_NEAR(centre.green(), g, 12);
    EXPECT_NEAR(centre.blue(), b, 12);
}

}  // namespace
