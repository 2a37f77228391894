// Pictures of the colour dialogs under Xvfb (their own ctest entry), saved
// in the build folder: color_tuning_dialog.png (two rows and the allowed
// region of the second), saturation_dialog.png (the six gradient sliders)
// and tint_dialog.png.

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include "editor/support/editing_fixture.h"
#include "ui/widgets/color_samples_widget.h"
#include "ui/operations/color/color_tuning_dlg.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/gamut_widget.h"
#include "ui/operations/color/saturation_dlg.h"
#include "ui/widgets/slider_color.h"
#include "ui/operations/color/tint_dlg.h"

namespace {

// Fixture holding the helpers the three screenshot tests share: counting the colours in a picture,
// saving a dialog's picture while checking its layout, and typing into a row's field.
class ColorDialogsScreenshotEnv : public vov_test::EditingTest {
protected:
    // Puts every pixel's RGB value into a set and returns the set's size. A flat grey dialog gives
    // few values, while gradients or a filled gamut region push the count past the thresholds the
    // tests use (100 or 200).
    static int colours(const QImage& image) {
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
        return int(seen.size());
    }
    // Saves the dialog's picture and checks that every control lies inside it.
    static QImage save(QWidget& dlg, const char* file) {
        // Waits until the window is mapped, then another 200 ms so pending paint events run before
        // the grab.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        QTest::qWait(200);
        const QImage picture = dlg.grab().toImage();
        // The file goes to the directory named by VOV_TEST_BUILD_DIR. A failed save is reported,
        // but the layout check below still runs.
        EXPECT_TRUE(picture.save(QString(VOV_TEST_BUILD_DIR) + "/" + file));
        for (const QWidget* child : dlg.findChildren<QWidget*>()) {
            // What a scroll area scrolls may be larger than its window.
            const QWidget* holder = child->parentWidget();
            // A child counts as scrolled when its parent is the viewport of a QAbstractScrollArea.
            // Such content is exempt from the bounds check.
            const bool scrolled = holder && qobject_cast<const QAbstractScrollArea*>(holder->parentWidget()) &&
                                  qobject_cast<const QAbstractScrollArea*>(holder->parentWidget())->viewport() == holder;
            // Hidden widgets and widgets at most one pixel wide are not checked.
            if (child->isVisible() && child->width() > 1 && !scrolled) {
                // Maps the child's origin into dialog coordinates and requires the child's whole
                // rectangle to fit inside the dialog. A failure names the child's class and
                // objectName.
                EXPECT_TRUE(dlg.rect().contains(QRect(child->mapTo(&dlg, QPoint(0, 0)), child->size())))
                    << child->metaObject()->className() << " " << child->objectName().toStdString();
            }
        }
        return picture;
    }
    // Looks up the edit by object name inside the row and replaces its text with key clicks, so
    // the edit reacts as it does to typing. The name must exist in the row, since the result is
    // used directly.
    static void type(colorSamplesWidget* row, const char* name, const char* text) {
        auto* edit = row->findChild<editValidatorDouble*>(name);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(ColorDialogsScreenshotEnv, ColourTuningWithTwoRows) {
    // The pictures must come from an X server; any other Qt platform stops the test here.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    QWidget parent;
    colorTuningDlg dlg(&parent);
    // Without this, close() would delete a stack object that is destroyed again at the end of the
    // scope.
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.move(100, 100);
    dlg.show();
    type(dlg.rows()[0], "sourceChroma", "30");
    type(dlg.rows()[0], "sourceHue", "110");
    type(dlg.rows()[0], "targetChroma", "35");
    // Refreshes the buttons from row 0's source before a second row is added.
    dlg.checkButtons();
    dlg.buttonAddNewClicked();
    type(dlg.rows()[1], "sourceChroma", "45");
    type(dlg.rows()[1], "sourceHue", "250");
    // Drags the target mark to a point near the centre of the gamut picture and releases it there,
    // as a mouse on the view would.
    dlg.markerGamutChanging(QPoint(212, 196));
    dlg.markerGamutChanged(QPoint(212, 196));
    dlg.checkButtons();
    ASSERT_EQ(dlg.rows().size(), 2);
    ASSERT_TRUE(dlg.gamutView()->isEnabled());
    const QImage picture = save(dlg, "color_tuning_dialog.png");
    // A view showing only the grey of a row without a source would leave the picture with far
    // fewer distinct colours.
    EXPECT_GT(colours(picture), 200) << "no allowed region in the view";
    // The source mark sits on the second row's colour: a blue.
    const QImage view = dlg.gamutView()->grab().toImage();
    // Samples six pixels right of and below the view's centre, next to where the source mark is
    // drawn.
    const QColor centre = view.pixelColor(view.width() / 2 + 6, view.height() / 2 + 6);
    EXPECT_GT(centre.blue(), centre.red()) << "not the blue of the second row";
    dlg.close();
}

TEST_F(ColorDialogsScreenshotEnv, SaturationWithItsGradients) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    QWidget parent;
    saturationDlg dlg(&parent);
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.move(100, 100);
    dlg.show();
    dlg.equalizerSlider(saturationOperation::GREEN)->setValue(150);
    dlg.equalizerSlider(saturationOperation::MAGENTA)->setValue(60);
    const QImage picture = save(dlg, "saturation_dialog.png");
    EXPECT_GT(colours(picture), 100) << "no gradients behind the sliders";
    dlg.close();
}

TEST_F(ColorDialogsScreenshotEnv, Tint) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    QWidget parent;
    tintDlg dlg(&parent);
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.move(100, 100);
    dlg.show();
    const QImage picture = save(dlg, "tint_dialog.png");
    EXPECT_GT(colours(picture), 100) << "no gradients behind the sliders";
    dlg.close();
}

}  // namespace
