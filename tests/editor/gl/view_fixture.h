#pragma once
// A shown image view as the main window builds it: a host cSceneWidget of a
// given size with a glScene in it, on a real GL context (Xvfb, Mesa).

#include <memory>

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/support/display_image_fixture.h"
#include "ui/view/c_scene_widget.h"
#include "ui/view/gl_scene.h"

namespace editor_test {

class ViewFixture : public testing::Test {
protected:
    void show(QSize hostSize) {
        host = std::make_unique<cSceneWidget>(nullptr, Qt::WindowFlags());
        host->resize(hostSize);
        scene = new glScene(host.get());
        host->setScene(scene);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        ASSERT_TRUE(scene->isValid()) << "no GL context";
    }
    // As the main window shows a new display image: upload, then the zoom.
    void open(const _bitmap_image_rgb32& image, float scale) {
        scene->setImage(image);
        scene->setScale(scale);
    }
    QImage grab() { return scene->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    static rgb at(const QImage& shot, int x, int y) {
        const QRgb c = shot.pixel(x, y);
        return {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))};
    }

    std::unique_ptr<cSceneWidget> host;
    glScene* scene = nullptr;
};

}  // namespace editor_test
