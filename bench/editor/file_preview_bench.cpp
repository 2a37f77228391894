// The open-file dialog's preview moving through a folder of 200 files (24-
// megapixel JPEGs with an EXIF thumbnail and 24-megapixel synthetic DNGs
// with a 1024 x 683 preview), beside exiftool extracting the same JPEG
// thumbnails, one process per file.
//
// BM_PreviewWalk makes a new file current every 20 ms, as a user holding
// the arrow key down, and reports the longest time the GUI thread did not
// come back to its event loop (gui_block_ms, goal below 50) and, for the
// thumbnails that were shown, the longest time from their file becoming
// current (shown_ms). BM_PreviewStop makes each file current and waits for
// its thumbnail, as a user who stops on it (goal below 150 ms a file).
// The folder lies in a temporary folder of the working directory and goes
// when the program ends: the JPEGs are copies of one photograph, the DNGs
// hard links to four shots, so the disk holds about 0.5 GB.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "editor/dialog_session.h"
#include "editor/synthetic_photo.h"
#include "core/metadata/preview_filedialog_metadata.h"
#include "picture_size.h"
#include "support/synthetic_dng.h"
#include "ui/files/c_preview_file_meta_data.h"
#include "ui/files/c_widget_image.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kWidth;
constexpr int kFiles = 200;
constexpr int kDngShots = 4;
constexpr int kStepMs = 20;

struct folder {
    QTemporaryDir dir{QDir::currentPath() + "/file_preview_bench_XXXXXX"};
    std::vector<QString> files;
    std::vector<QString> jpegs;

    folder() {
        const QString photo = dir.filePath("photo.jpg");
        vov_bench::write_synthetic_photo(photo, kWidth, kHeight);
        const QString thumb = dir.filePath("thumb.jpg");
        vov_bench::synthetic_photo(160, 107).save(thumb, "JPEG", 90);
        const std::string add = "exiftool -q -overwrite_original -Make=Acme -Model='Cam J' -ExposureTime=1/200 "
                                "-FNumber=2.8 '-ThumbnailImage<=" + thumb.toStdString() + "' '" +
                                photo.toStdString() + "'";
        if (std::system(add.c_str()) != 0) std::fprintf(stderr, "exiftool could not add the thumbnail\n");
        std::vector<QString> shots;
        for (int s = 0; s < kDngShots; ++s) {
            vov_test::_dng_shot shot;
            shot.width = kWidth;
            shot.height = kHeight;
            shot.thumb_width = 1024;
            shot.thumb_height = 683;
            shot.exposure = 1.0 / (60 << s);
            shots.push_back(dir.filePath(QString("shot%1.dng").arg(s)));
            std::ofstream(shots.back().toStdString(), std::ios::binary) << vov_test::synthetic_dng(shot);
        }
        for (int i = 0; i < kFiles; ++i) {
            QString name;
            if (i % 2 == 0) {
                name = dir.filePath(QString("IMG_%1.jpg").arg(i, 4, 10, QChar('0')));
                QFile::copy(photo, name);
                jpegs.push_back(name);
            } else {
                name = dir.filePath(QString("IMG_%1.dng").arg(i, 4, 10, QChar('0')));
                if (::link(shots[size_t(i / 2) % shots.size()].toLocal8Bit().constData(),
                           name.toLocal8Bit().constData()) != 0)
                    QFile::copy(shots[size_t(i / 2) % shots.size()], name);
            }
            files.push_back(name);
        }
    }
};

folder& files() {
    static folder made;
    return made;
}

// Waits in the event loop until the widget has shown the thumbnail of
// `name` or `limit_ms` passed; the milliseconds waited.
double waitForThumbnail(cWidgetImage& widget, const QString& name, int limit_ms) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    const auto connection = QObject::connect(&widget, &cWidgetImage::thumbnailLoaded, &loop,
                                             [&](const QString& shown) { if (shown == name) loop.quit(); });
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return double(clock.nsecsElapsed()) / 1e6;
}

void BM_PreviewWalk(benchmark::State& state) {
    const folder& f = files();
    for (auto _ : state) {
        cPreviewFileMetaData panel;
        panel.resize(516, 138);
        panel.show();
        cWidgetImage& image = *panel.imageWidget();
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> current(f.files.size(), -1), shownAt(f.files.size(), -1);
        double longestBlock = 0, longestShown = 0;
        int shown = 0;
        QObject::connect(&image, &cWidgetImage::thumbnailLoaded, [&](const QString& name) {
            const auto at = std::find(f.files.begin(), f.files.end(), name) - f.files.begin();
            if (at >= qsizetype(f.files.size()) || current[size_t(at)] < 0) return;
            ++shown;
            shownAt[size_t(at)] = clock.nsecsElapsed();
            longestShown = std::max(longestShown, double(clock.nsecsElapsed() - current[size_t(at)]) / 1e6);
        });
        // The event loop's heartbeat: the gap between two beats, less the
        // beat's own period, is how long the GUI thread was away.
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        qint64 last = clock.nsecsElapsed();
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestBlock = std::max(longestBlock, double(now - last) / 1e6 - 2.0);
            last = now;
        });
        beat.start(2);
        QTimer step;
        step.setTimerType(Qt::PreciseTimer);
        size_t next = 0;
        QEventLoop loop;
        QObject::connect(&step, &QTimer::timeout, [&] {
            if (next == f.files.size()) {
                step.stop();
                loop.quit();
                return;
            }
            current[next] = clock.nsecsElapsed();
            panel.setFileName(f.files[next++]);
        });
        step.start(kStepMs);
        loop.exec();
        // The file the user stops on shows in any case.
        if (shownAt.back() < 0) waitForThumbnail(image, f.files.back(), 5000);
        const double lastShown = shownAt.back() < 0 ? -1 : double(shownAt.back() - current.back()) / 1e6;
        beat.stop();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["gui_block_ms"] = longestBlock;
        state.counters["shown"] = shown;
        state.counters["shown_ms"] = longestShown;
        state.counters["last_ms"] = lastShown;
    }
}
BENCHMARK(BM_PreviewWalk)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Time to the thumbnail of each file made current on its own; arg 0 the
// JPEGs, 1 the DNGs. The time reported is the mean, max_ms the longest.
void BM_PreviewStop(benchmark::State& state) {
    const folder& f = files();
    cPreviewFileMetaData panel;
    panel.show();
    size_t next = size_t(state.range(0));
    double longest = 0;
    for (auto _ : state) {
        const QString& name = f.files[next % f.files.size()];
        next += 2;
        QElapsedTimer clock;
        clock.start();
        panel.setFileName(name);
        waitForThumbnail(*panel.imageWidget(), name, 5000);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["max_ms"] = longest;
}
BENCHMARK(BM_PreviewStop)->Arg(0)->Arg(1)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// The facts alone, read on the GUI thread when a file becomes current; arg
// 0 the JPEGs, 1 the DNGs.
void BM_PreviewFacts(benchmark::State& state) {
    const folder& f = files();
    size_t next = size_t(state.range(0));
    for (auto _ : state) {
        _preview_filedialog_metadata facts;
        benchmark::DoNotOptimize(facts.create(f.files[next % f.files.size()].toStdWString()));
        next += 2;
    }
}
BENCHMARK(BM_PreviewFacts)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond);

// The peer: exiftool writing each JPEG's thumbnail out, one process per file.
void BM_ExiftoolThumbnail(benchmark::State& state) {
    const folder& f = files();
    size_t next = 0;
    for (auto _ : state) {
        const std::string command =
            "exiftool -b -ThumbnailImage '" + f.jpegs[next++ % f.jpegs.size()].toStdString() + "' > /dev/null";
        QElapsedTimer clock;
        clock.start();
        if (std::system(command.c_str()) != 0) state.SkipWithError("exiftool failed");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ExiftoolThumbnail)->Arg(0)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vov_bench::RatioReporter reporter({{"BM_PreviewStop", "BM_ExiftoolThumbnail"}}, "exiftool");
    return vov_bench::run_offscreen(argc, argv, reporter, [] {});
}
