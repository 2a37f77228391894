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

// What one image's memory depends on, known before its pixels are read:
// its file's header, its recipe fitted to that size and the run's result
// format.
struct _batch_image_need {
    // The picture's pixels; 0 when its file does not tell.
    qint64 pixels = 0;
    // A camera raw file's sensor pixels, else 0.
    qint64 sensorPixels = 0;
    // How many times the picture's pixels its largest step makes (a resize
    // that enlarges), at least 1.
    double growth = 1.0;
    // The recipe rotates by a free angle.
    bool freeRotation = false;
    // The picture has more than 8 bits a sample (anything but JPEG or BMP).
    bool deepSource = false;
    // The result is written as Vav.
    bool vavResult = false;
};

struct _batch_parallelism {
    // What one image holds at its peak, per pixel, from its decoding to its
    // saved file: the internal image, the decoded or encoded picture beside
    // it and the work planes of the recipe's steps. Measured as the peak
    // resident memory of the process above its level before the image, one
    // 12-megapixel image at a time (bench/editor/batch_memory_bench.cpp):
    //
    //   recipe                            source       result       bytes per pixel
    //   Fast                              JPEG         JPEG         23.5
    //   Optimal                           JPEG         JPEG         27.1
    //   High-Quality                      JPEG         JPEG         31.3
    //   the heaviest steps but the free   JPEG         JPEG         32.6
    //     rotation (shadows and highlights, local contrast, both noise
    //     eliminations, veiling glare, sharpness)
    //   Free Rotate                       JPEG         JPEG         40.6
    //   the heaviest steps                JPEG         JPEG         45.7
    //   Fast                              JPEG         TIFF 16 bit  24.0
    //   Fast                              TIFF 16 bit  JPEG         28.9
    //   Fast                              DNG          JPEG         26.8
    //   Fast                              JPEG         Vav          36.0
    //   High-Quality                      TIFF 16 bit  TIFF 16 bit  36.7
    //   the heaviest steps                TIFF 16 bit  TIFF 16 bit  51.2
    //   High-Quality                      DNG          Vav          44.1
    //   the heaviest steps                DNG          Vav          66.0
    //   Resize 200 %                      JPEG         JPEG         63.6
    //
    // Every recipe, from an 8-bit picture to JPEG, TIFF or BMP:
    static constexpr qint64 kBytesPerPixel = 33;
    // More with a free rotation (a larger canvas beside the turned one),
    // from a picture of more than 8 bits a sample, into Vav (its encoder's
    // pyramid):
    static constexpr qint64 kFreeRotationBytesPerPixel = 13;
    static constexpr qint64 kDeepSourceBytesPerPixel = 6;
    static constexpr qint64 kVavResultBytesPerPixel = 14;
    // What the camera raw decoder's process holds at its peak, per pixel of
    // the sensor (LibRaw's unpacked data, its developed picture and the
    // picture handed back): measured as the peak resident set of the
    // decoder, sampled, on 12-megapixel DNG files, 19.2. The decoder has
    // ended before the editor's own peak (the editor holds little while it
    // decodes): together the two took no more than the editor's peak above,
    // within 0.003 bytes per pixel. So an image needs the larger of the two.
    static constexpr qint64 kDecoderBytesPerPixel = 20;
    // The most memory the images in flight take together, however much the
    // system has: more images than this take would not add speed on a
    // desktop machine, and the open document and the rest of the desktop
    // keep theirs.
    static constexpr qint64 kMaxBudget = qint64(2048) << 20;

    // What an image needs at its peak: its pixels (grown as its steps grow
    // them) at the figures above, or a camera raw file's decoder, the
    // larger; 0 when its size is not known.
    static qint64 bytesPerFile(const _batch_image_need& image);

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
