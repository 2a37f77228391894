#pragma once
// Test support: the editor's real program started on files with
// AROZEZOR_SCREENSHOT set, so that it saves a picture of its window into the
// build folder (for a person to look at) and quits; and how much of such a
// picture is photograph rather than the window's grey chrome.

#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>

#include "editor/support/editor_program.h"

namespace editor_test {

struct ProgramShot {
    ProgramRun run;
    QString path;    // the picture's file in the build folder
    QImage picture;  // null when the program wrote none
};

// Runs the program on `args` and reads the picture it saved as `name`.
inline ProgramShot runEditorForShot(const QStringList& args, const QString& name, int timeoutMs) {
    ProgramShot shot;
    shot.path = QString(VOV_TEST_BUILD_DIR) + "/" + name;
    QFile::remove(shot.path);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("AROZEZOR_SCREENSHOT", shot.path);
    // Mesa's driver is unloaded before the program's leak check could name
    // it; leaks are the in-process tests' business, these are about the
    // picture.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    shot.run = runEditor(args, env, timeoutMs);
    shot.picture = QImage(shot.path);
    return shot;
}

// Strongly coloured: the strongest and the weakest channel more than
// `spread` apart. Photographs are, the window's own chrome is grey.
inline bool colourful(QRgb p, int spread) {
    const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
    const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
    return hi - lo > spread;
}

// The share (0..1) of the picture's pixels that are colourful(spread).
inline double colouredShare(const QImage& picture, int spread) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    qint64 coloured = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) coloured += colourful(row[x], spread);
    }
    return double(coloured) / (double(rgb.width()) * rgb.height());
}

}  // namespace editor_test
