#pragma once
// How many images a batch processes side by side.
//
// Reading and writing an image run mostly on one thread; the recipe's steps
// and the colour conversions run row by row on the library's pool. Images
// overlap so that one image's reading or writing meets the others' row
// loops and the machine is used. Each image in flight holds its planes, so
// memory bounds them too: an image is begun only once its size is known
// (from its file's header) and what it needs at its peak, bytesPerFile(),
// fits in the budget beside what the images in flight need. At most one
// image per thread of the pool; an image of unknown size, or one that needs
// more than the whole budget, runs alone, as the first image of a run may:
//
//   if (_batch_parallelism::fits(need, needsInFlight, _batch_parallelism::poolThreads(),
//                                _batch_parallelism::memoryBudget())) begin(image);

#include <QtGlobal>

#include <vector>

struct _batch_parallelism {
    // What one image holds at its peak, per pixel of the picture its file
    // holds, from its decoding to its saved file: the internal image, the
    // decoded or encoded picture beside it and the work planes of the
    // recipe's steps. Measured as the peak resident memory of the editor's
    // process above its level before the image, one image at a time, on
    // 12- and 24-megapixel pictures (bench/editor/batch_memory_bench.cpp):
    //
    //   recipe                    read from     written as   bytes per pixel
    //   Fast                      JPEG          JPEG         ..
    //   Optimal                   JPEG          JPEG         ..
    //   High-Quality              JPEG          JPEG         ..
    //   the heaviest steps        JPEG          JPEG         ..
    //   High-Quality              TIFF 16 bit   TIFF 16 bit  ..
    //   High-Quality              DNG           Vav          ..
    //
    // The figure is the largest, rounded up.
    static constexpr qint64 kBytesPerPixel = 32;
    // What the camera raw decoder's process holds at its peak, per pixel of
    // the sensor (LibRaw's unpacked data, its developed picture and the
    // picture handed back), beside the editor's own: measured ..
    static constexpr qint64 kDecoderBytesPerPixel = 24;
    // The most memory the images in flight take together, however much the
    // system has: more images than this take would not add speed on a
    // desktop machine, and the open document and the rest of the desktop
    // keep theirs.
    static constexpr qint64 kMaxBudget = qint64(2048) << 20;

    // What an image of `pixels` pixels needs at its peak; `sensorPixels`,
    // of a camera raw file, adds its decoder's process. 0 when the size is
    // not known.
    static qint64 bytesPerFile(qint64 pixels, qint64 sensorPixels = 0);

    // Whether an image that needs `need` bytes (0: not known) may begin
    // beside images in flight that need `inFlight` (one entry per image, 0
    // for one of unknown size), on a pool of `threads` threads, within
    // `budget` bytes. The first image always may; then an image of unknown
    // size or larger than the budget never begins beside others, and none
    // begins beside it.
    static bool fits(qint64 need, const std::vector<qint64>& inFlight, int threads, qint64 budget);

    // Half the memory the system has available, at most kMaxBudget.
    static qint64 memoryBudget();
    // The threads of the library's pool (ZUZ_NUM_THREADS, else one per
    // processor).
    static int poolThreads();
};
