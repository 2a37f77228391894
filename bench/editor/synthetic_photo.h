#pragma once
// The photograph the editor's benchmarks open: a JPEG of a diagonal sky
// gradient with a row of dark posts in its lower half, written to `path`.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

namespace vov_bench {

inline QImage synthetic_photo(int width, int height) {
    QImage photo(width, height, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(30, 60, 150));
    sky.setColorAt(0.5, QColor(200, 140, 80));
    sky.setColorAt(1, QColor(40, 110, 40));
    painter.fillRect(photo.rect(), sky);
    for (int x = 0; x < width; x += 40) painter.fillRect(x, height / 2, 12, height / 2, QColor(90, 60, 30));
    painter.end();
    return photo;
}

inline void write_synthetic_photo(const QString& path, int width, int height) {
    synthetic_photo(width, height).save(path, "JPEG", 92);
}

}  // namespace vov_bench
