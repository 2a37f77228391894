// Pictures of the editor's own operation dialogs, made by the window's
// dialog factory, under Xvfb (their own ctest entry), saved in the build
// folder: veiling_glare_dialog.png, sharpness_dialog.png,
// free_rotate_dialog.png. (The window's OpenGL view stays out: the GL tests
// have a program of their own.)

#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include "editor/support/editing_fixture.h"
#include "ui/operations/operation_dialog_factory.h"
#include "ui/operations/geometry/free_rotate_dlg.h"
#include "ui/operations/detail/sharpness_dlg.h"
#include "ui/operations/tone/veiling_glare_dlg.h"

namespace {

class OperationDialogScreenshotEnv : public vov_test::EditingTest {
protected:
    // Enough colours to be drawn widgets, not an empty area.
    static int colours(const QImage& image) {
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
        return int(seen.size());
    }
};

TEST_F(OperationDialogScreenshotEnv, EachDialogAsTheWindowShowsIt) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    using T = vov::ui::common_types::_operation_type;
    struct Case {
        T::e_operation_type type;
        const char* file;
    };
    const Case kCases[] = {{T::OT_VEILING_GLARE, "veiling_glare_dialog.png"},
                           {T::OT_SHARPNESS, "sharpness_dialog.png"},
                           {T::OT_FREE_ROTATE, "free_rotate_dialog.png"}};
    QWidget parent;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        operationBaseDlg* dlg = operationDialogFactory::current().create(c.type, &parent);
        ASSERT_NE(dlg, nullptr);
        dlg->move(100, 100);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
        QTest::qWait(200);
        const QImage picture = dlg->grab().toImage();
        EXPECT_TRUE(picture.save(QString(VOV_TEST_BUILD_DIR) + "/" + c.file));
        EXPECT_GT(colours(picture), 8) << "the dialog shows nothing";
        // Every control lies inside the dialog: nothing is cut off.
        for (const QWidget* child : dlg->findChildren<QWidget*>()) {
            if (child->isVisible() && child->width() > 1) {
                EXPECT_TRUE(dlg->rect().contains(QRect(child->mapTo(dlg, QPoint(0, 0)), child->size())))
                    << child->metaObject()->className() << " " << child->objectName().toStdString();
            }
        }
        dlg->close();
        QCoreApplication::processEvents();
    }
}

}  // namespace
