#pragma once
// The two buffers of rows that a band pipeline (band_pipeline.h) passes
// between its stages: band k of an image's rows lies in buffer k % 2, so
// that one band is filled while the one before it is used.
//
//   utils::_band_buffers bands(height, band_rows, row_bytes);
//   utils::pipeline_bands(bands, utils::_band_side::SECOND_ON_CALLER,
//                         [&](int first, int n, unsigned char* band) { render(first, n, band); },
//                         [&](int first, int n, unsigned char* band) { compress(first, n, band); });
//
// Both buffers are zeroed once, when made; the second exists only when
// there is a second band. Their memory comes from the block pool when
// large, so that a writer saving one picture after another neither maps
// nor faults fresh pages for every file.

#include <cstddef>

#include "zuzivu/utils/autobuf.h"

namespace vov::utils {

class _band_buffers {
public:
    // No rows.
    _band_buffers() = default;
    // Rows [0, height) of row_bytes each, in bands of band_rows rows
    // (at least 1, at most height when there are rows).
    _band_buffers(int height, int band_rows, std::size_t row_bytes);

    int height() const { return m_height; }
    int band_rows() const { return m_band_rows; }

    // Row y in the buffer of its band, the rest of the band after it; at
    // the band's first row, the band's buffer.
    unsigned char* row(int y);

private:
    int m_height = 0;
    int m_band_rows = 1;
    std::size_t m_row_bytes = 0;
    _autobuf<unsigned char> m_buffers[2];
};

}  // namespace vov::utils
