#pragma once
// Test support of the merge tests: small bracketed series written as files.

#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/synthetic_dng.h"

namespace vov_test {

// Three exposures of a grey ramp, one stop apart, as w x h JPEG files
// "<prefix>0.jpg" to "<prefix>2.jpg".
inline QList<QFileInfo> write_jpeg_bracket(const std::filesystem::path& folder, int w = 48, int h = 32,
                                           const std::string& prefix = "frame") {
    QList<QFileInfo> files;
    const double gains[] = {0.5, 1.0, 2.0};
    for (int i = 0; i < 3; ++i) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int v = std::min(255, int(gains[i] * (16 + 4 * x + y)));
                image.setPixel(x, y, qRgb(v, v, v));
            }
        const std::string path = (folder / (prefix + std::to_string(i) + ".jpg")).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), "JPEG", 95));
        files.append(QFileInfo(QString::fromStdString(path)));
    }
    return files;
}

// Three 64 x 48 camera raw shots, two stops apart, as DNG files.
inline QList<QFileInfo> write_dng_bracket(const std::filesystem::path& folder) {
    QList<QFileInfo> files;
    const double exposures[] = {1.0 / 500, 1.0 / 125, 1.0 / 30};
    for (int i = 0; i < 3; ++i) {
        _dng_shot shot;
        shot.exposure = exposures[i];
        const std::string path = (folder / ("shot" + std::to_string(i) + ".dng")).string();
        std::ofstream(path, std::ios::binary) << synthetic_dng(shot);
        files.append(QFileInfo(QString::fromStdString(path)));
    }
    return files;
}

}  // namespace vov_test
