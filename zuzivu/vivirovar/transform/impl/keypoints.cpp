/*
 * Runs a multiscale lifting wavelet analysis on plane b and then undoes it, writing the result
 * back to plane b. The analysis alternates row and column passes over a shrinking smooth area at
 * the start of the rows and columns, halving its width or height (rounded up) each time. Each pass
 * is recorded as a tile on a deque. The reconstruction pops the tiles in reverse and applies
 * unpack over the same areas. Every pass runs its lines in parallel through a line buffer per
 * chunk, sized with the wavelet margins. Sizes are asserted first, and each step is printed.
 */
#include "vivirovar/transform/impl/keypoints.h"

#include <algorithm>
#include <deque>
#include <iostream>
#include <vector>

#include "vivirovar/utils/wavelet.h"
#include "zuzivu/channel.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::utils {

// The smaller of two values (named in the size check's text).
template <class T>
T minimum(T a, T b) {
    // On a tie, a is returned; b is returned only when strictly smaller.
    return b < a ? b : a;
}

}  // namespace vov::utils

namespace vov::transformation {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/transform/impl/keypoints";

using plane = image::_raster_channel<float>;
using interpolant = utils::interpolant_cubic<float>;
using row_pack = utils::wavelet_pack<float, float*, interpolant>;
using col_pack = utils::wavelet_pack<float, plane::col_iterator, interpolant>;

// Undoes a forward step on one line of n samples whose first ceil(n/2)
// are smooth values and the rest details.
template <class It>
void unpack(std::vector<float>& line, It first, int n) {
    utils::wavelet_reserve(line, n);
    const std::size_t o = utils::G_WAVELET_MARGIN;
    const interpolant p;
    It it = first;
    // Interleaves the packed line. The first ceil(n/2) values (smooth) go to even positions and
    // the rest (details) to odd ones. For n = 5, three smooth values land at 0, 2 and 4 and two
    // details at 1 and 3. Offset o leaves room for the mirrored margins.
    for (int j = 0; j < n; j += 2, ++it) line[o + std::size_t(j)] = *it;
    for (int j = 1; j < n; j += 2, ++it) line[o + std::size_t(j)] = *it;
    utils::wavelet_mirror(line, n);
    // Undoes the update first: each even sample is corrected by half the value interpolated from
    // the details at the odd positions. The margins are mirrored again before the prediction is
    // undone from the restored evens. Swapping the two loops would not invert the forward step.
    for (int j = 0; j < n; j += 2)
        line[o + std::size_t(j)] = p(line, o + std::size_t(j)) * -0.5f + line[o + std::size_t(j)];
    utils::wavelet_mirror(line, n);
    for (int j = 1; j < n; j += 2)
        line[o + std::size_t(j)] = p(line, o + std::size_t(j)) + line[o + std::size_t(j)];
    it = first;
    for (int j = 0; j < n; ++j, ++it) *it = line[o + std::size_t(j)];
}

void print_step(const char* word, int width, int height) {
    std::cout << word << '\t' << width << 'x' << height << std::endl;
}

}  // namespace

void keypoints_implementation(image::_internal_image& image, _task_controller& /*no progress*/,
                              int amount) {
    VOV_ASSERT(amount >= 1);
    const int image_width = image.get_width();
    const int image_height = image.get_height();
    VOV_ASSERT(image_width > vov::utils::G_WAVELET_MIN_ARRAY_LENGTH);
    VOV_ASSERT(image_height > vov::utils::G_WAVELET_MIN_ARRAY_LENGTH);
    // Capping amount at 2^29 keeps 2 * amount within int. amount 50 gives 100, and amount 3 gives
    // 11.
    const int minsize = std::max(11, 2 * std::min(amount, 1 << 29));
    VOV_ASSERT(minsize <= vov::utils::minimum( image_width, image_height ));

    plane work(image.channelb());
    // One buffer length fits the longest row or column plus a margin on each side.
    const std::size_t line_length =
        std::size_t(std::max(image_width, image_height)) + 2 * utils::G_WAVELET_MARGIN;
    std::deque<tile> steps;
    // Each line (row or column) is transformed on its own, through a line
    // buffer of the piece of the loop that does it: the lines go in parallel.
    const auto each_line = [&](int count, const auto& step) {
        threads::parallel_for_limits(tbb::blocked_range<int>(0, count),
                                     [&](const tbb::blocked_range<int>& lines) {
                                         std::vector<float> line(line_length, 0.f);
                                         for (int i = lines.begin(); i != lines.end(); ++i)
                                             step(line, i);
                                     });
    };
    const auto rows = [&](int count, int n) {
        each_line(count, [&](std::vector<float>& line, int r) {
            const row_pack pack(line);
            pack(work.row_begin(r), n);
        });
    };
    const auto cols = [&](int count, int n) {
        each_line(count, [&](std::vector<float>& line, int c) {
            const col_pack pack(line);
            pack(work.col_begin(c), n);
        });
    };

    int cw = image_width, ch = image_height;
    // For a 640x480 image with minsize 100, the widths go 640, 320, 160, 80 and the heights 480,
    // 240, 120, 60; the loop ends when max(80, 60) no longer exceeds 100. A side already at or
    // below minsize stops halving while the other continues.
    while (minsize < std::max(cw, ch)) {
        if (cw > minsize) {
            rows(ch, cw);
            steps.push_back({0, cw, ch});
            print_step("horz", cw, ch);
            cw = (cw + 1) / 2;
        }
        if (ch > minsize) {
            // Uses the already halved cw, so only the smooth columns left by the row pass are
            // transformed.
            cols(cw, ch);
            steps.push_back({1, cw, ch});
            print_step("vert", cw, ch);
            ch = (ch + 1) / 2;
        }
    }
    rows(ch, cw);
    steps.push_back({0, cw, ch});
    print_step("horz", cw, ch);
    // The final pair halves both sides once more. In the 640x480 example, rows of 80 then 40
    // columns of 60 are transformed, leaving a 40 x 30 smooth corner.
    const int hw = (cw + 1) / 2;
    cols(hw, ch);
    steps.push_back({1, hw, ch});
    print_step("vert", hw, ch);
    std::cout << std::endl;

    // The smooth area left by the analysis, grown back step by step.
    int width = hw, height = (ch + 1) / 2;
    while (!steps.empty()) {
        // Taken from the back, so the last analysis step is undone first.
        const tile next_tile = steps.back();
        steps.pop_back();
        if (next_tile.kind == 1) {
            // The current area must be exactly what this step produced: same width, and the height
            // halved and rounded up. Otherwise the tiles and the sizes have diverged.
            VOV_ASSERT(width == next_tile.width);
            VOV_ASSERT(height == ( next_tile.height + 1 ) / 2);
            height = next_tile.height;
            print_step("vert", width, height);
            VOV_ASSERT(height <= image_height);
            each_line(width, [&](std::vector<float>& line, int c) {
                unpack(line, work.col_begin(c), height);
            });
        } else if (next_tile.kind == 0) {
            VOV_ASSERT(width == ( next_tile.width + 1 ) / 2);
            VOV_ASSERT(height == next_tile.height);
            width = next_tile.width;
            print_step("horz", width, height);
            VOV_ASSERT(width <= image_width);
            each_line(height, [&](std::vector<float>& line, int r) {
                unpack(line, work.row_begin(r), width);
            });
        } else {
            VOV_ASSERT(0);
        }
    }
    // Only the data is copied; plane b keeps its own geometry.
    std::copy(work.data(), work.data() + work.size(), image.channelb().data());
}

}  // namespace vov::transformation
