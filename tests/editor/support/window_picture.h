#pragma once
// Pictures of windows for a look by eye, saved as PNG files in the build
// folder; each must show drawn widgets, not an empty or black area.

#include <QImage>
#include <QSet>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vov_test {

// Shows `window`, waits until it is exposed and painted, saves its picture as
// <build folder>/<name>.png and expects more than a few colours in it.
inline void saveWindowPicture(QWidget& window, const QString& name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString(VOV_TEST_BUILD_DIR) + "/" + name + ".png"));
    QSet<QRgb> seen;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) seen.insert(shot.pixel(x, y));
    EXPECT_GT(seen.size(), 8) << name.toStdString() << " shows nothing";
}

}  // namespace vov_test
