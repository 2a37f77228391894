#pragma once
// How many files a batch processes side by side.
//
// Reading and writing a file run mostly on one thread; the recipe's steps
// and the colour conversions run row by row on the library's pool. Files
// overlap so that one file's reading or writing meets the others' row loops
// and the machine is used. Each file in flight holds its images, so the
// number is bounded by memory too: a file of p pixels needs about
// bytesPerFile(p) while it is processed, and the files in flight share
// memoryBudget(). At most one file per thread of the pool, at least one:
//
//   const int k = _batch_parallelism::filesInFlight(pixels, _batch_parallelism::poolThreads(),
//                                                   _batch_parallelism::memoryBudget());

#include <QtGlobal>

struct _batch_parallelism {
    // What one file's processing holds at its peak, per pixel: the internal
    // image, the decoded or encoded picture beside it and the work planes
    // of a recipe's steps (measured: about 20 with the Fast recipe, 27 with
    // the High-Quality one, on 12-megapixel JPEG files written as JPEG).
    static constexpr qint64 kBytesPerPixel = 32;
    // The most memory the files in flight take together, however much the
    // system has: more files than this take would not add speed on a
    // desktop machine, and the open document and the rest of the desktop
    // keep theirs.
    static constexpr qint64 kMaxBudget = qint64(2048) << 20;

    // The files of `largestPixels` pixels each (the largest file seen so
    // far; 0 when none is known yet, which allows one) that fit in
    // `budget` bytes, between 1 and `threads`.
    static int filesInFlight(qint64 largestPixels, int threads, qint64 budget);
    static qint64 bytesPerFile(qint64 pixels);
    // Half the memory the system has available, at most kMaxBudget.
    static qint64 memoryBudget();
    // The threads of the library's pool (ZUZ_NUM_THREADS, else one per
    // processor).
    static int poolThreads();
};
