#pragma once
// The photograph the editor's benchmarks open: a JPEG of a diagonal sky
// gradient with a row of dark posts in its lower half, written to `path`;
// and a more photograph-like one for what codes and filters by content (a
// fine texture and sensor-like noise over the sky and the posts).

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <random>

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

inline QImage textured_photo(int width, int height) {
    QImage photo(width, height, QImage::Format_RGB888);
    std::mt19937 random(12);
    std::normal_distribution<float> noise(0.f, 4.f);
    for (int y = 0; y < height; ++y) {
        uchar* row = photo.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const bool post = y > height / 2 && x % 160 < 40;
            const float sky = float(x + y) / float(width + height);
            const float texture = 12.f * std::sin(0.05f * x) * std::sin(0.07f * y);
            const float base[3] = {post ? 60.f : 40.f + 180.f * sky, post ? 45.f : 70.f + 90.f * sky,
                                   post ? 30.f : 160.f - 110.f * sky};
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = uchar(std::lround(std::clamp(base[c] + texture + noise(random), 0.f, 255.f)));
        }
    }
    return photo;
}

}  // namespace vov_bench
