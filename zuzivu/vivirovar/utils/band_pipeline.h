#pragma once
// Rows of an image taken through two stages band by band, the second stage
// of a band running beside the first stage of the next: one stage on the
// calling thread, the other as a task on the library's pool (whose own row
// loops then use the rest of the pool).
//
//   // The caller reads band k + 1 while the pool converts band k:
//   utils::pipeline_bands(height, rows, utils::_band_side::FIRST_ON_CALLER,
//                         [&](int first, int n) { read(first, n); },
//                         [&](int first, int n) { convert(first, n); });
//
//   // The pool renders band k + 1 while the caller compresses band k:
//   utils::pipeline_bands(height, rows, utils::_band_side::SECOND_ON_CALLER,
//                         [&](int first, int n) { render(first, n); },
//                         [&](int first, int n) { compress(first, n); });
//
// Bands go top down; the first stage of the top band runs alone on the
// calling thread. After an error the stage in flight beside it is finished
// first; an error of the calling thread's stage wins over one of the task.
//
// Stages that pass rows from one to the other through two band buffers
// (band_buffers.h) take the pipeline's rows and bands from them and are
// handed the band's buffer as well.

#include <algorithm>
#include <exception>

#include <tbb/task_group.h>

#include "vivirovar/utils/band_buffers.h"

namespace vov::utils {

enum class _band_side { FIRST_ON_CALLER, SECOND_ON_CALLER };

// Rows [0, height) in bands of band_rows (at least 1): first(band), then
// second(band), each called with the band's first row and row count.
template <class First, class Second>
void pipeline_bands(int height, int band_rows, _band_side side, const First& first, const Second& second) {
    if (height <= 0) return;
    const int step = std::max(1, band_rows);
    first(0, std::min(step, height));
    for (int top = 0; top < height; top += step) {
        const int rows = std::min(step, height - top);
        const int next = top + rows;
        const int next_rows = std::min(step, height - next);
        std::exception_ptr task_error;
        tbb::task_group group;
        const auto in_task = [&](const auto& stage, int from, int n) {
            group.run([&stage, &task_error, from, n] {
                try {
                    stage(from, n);
                } catch (...) {
                    task_error = std::current_exception();
                }
            });
        };
        try {
            if (side == _band_side::FIRST_ON_CALLER) {
                in_task(second, top, rows);
                if (next < height) first(next, next_rows);
            } else {
                if (next < height) in_task(first, next, next_rows);
                second(top, rows);
            }
        } catch (...) {
            group.wait();
            throw;
        }
        group.wait();
        if (task_error) std::rethrow_exception(task_error);
    }
}

// The rows and bands of buffers: first(band, buffer), then second(band,
// buffer), each called with the band's first row, its row count and the
// band's buffer.
template <class First, class Second>
void pipeline_bands(_band_buffers& buffers, _band_side side, const First& first, const Second& second) {
    pipeline_bands(
        buffers.height(), buffers.band_rows(), side,
        [&](int top, int n) { first(top, n, buffers.row(top)); },
        [&](int top, int n) { second(top, n, buffers.row(top)); });
}

}  // namespace vov::utils
