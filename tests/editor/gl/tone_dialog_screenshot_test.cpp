// Pictures of the real Brightness/Contrast and Shadow/Highlight dialogs
// under Xvfb, each opened from its tool-bar button of the shown main window
// on a photograph: brightness_contrast_dialog.png and
// shadow_highlight_dialog.png in the build folder, for a person to look at.
// The test fails when a picture is plainly wrong: an empty dialog, a control
// cut off by the dialog's edge, a label too narrow for its text.

#include <QGuiApplication>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "editor/support/main_window_fixture.h"

namespace {

int colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

class ToneDialogScreenshot : public MainWindowTest {};

TEST_F(ToneDialogScreenshot, EachDialogAsTheUserSeesIt) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->openImage(jpeg("photo.jpg", 640, 480), vov::ui::common_types::WB_DEFAULT);
    struct Case {
        const char* action;
        const char* dialogClass;
        const char* picture;
    };
    for (const Case& c : {Case{"Brightness/Contrast", "brightnessContrastDlg", "brightness_contrast_dialog.png"},
                          Case{"Shadow/Highlight", "shadowHighlightDlg", "shadow_highlight_dialog.png"}}) {
        SCOPED_TRACE(c.action);
        QToolButton* button = nullptr;
        for (QToolButton* b : window->operationsToolBar()->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->text() == c.action) button = b;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        operationBaseDlg* dlg = window->operationDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_STREQ(dlg->metaObject()->className(), c.dialogClass);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
        QTest::qWait(200);
        const QImage shot = dlg->grab().toImage();
        EXPECT_TRUE(shot.save(QString(VOV_TEST_BUILD_DIR) + "/" + c.picture));
        EXPECT_GT(colours(shot), 8) << "the dialog shows nothing";
        for (QWidget* w : dlg->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow() || w->inherits("QSizeGrip")) continue;
            const QRect inDialog(w->mapTo(dlg, QPoint(0, 0)), w->size());
            EXPECT_TRUE(dlg->rect().contains(inDialog))
                << w->metaObject()->className() << " " << w->objectName().toStdString() << " is cut off";
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty() && !label->wordWrap()) {
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << label->text().toStdString();
            }
        }
        dlg->close();
        ASSERT_EQ(window->operationDialog(), nullptr);
    }
}

}  // namespace
