/*
 * Makes two zeroed row buffers for alternating bands and finds each row's place in them; a row's
 * band parity picks the buffer.
 */
#include "vivirovar/utils/band_buffers.h"

#include <algorithm>
#include <cstdint>

#include "zuzivu/throwif.h"

namespace vov::utils {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/utils/band_buffers";

}  // namespace

// The initialisers read m_height and m_band_rows, so they rely on the fields' declaration order;
// the second buffer stays empty when one band covers every row.
_band_buffers::_band_buffers(int height, int band_rows, std::size_t row_bytes)
    : m_height(std::max(0, height)),
      m_band_rows(std::clamp(band_rows, 1, std::max(1, m_height))),
      m_row_bytes(row_bytes),
      m_buffers{_autobuf<unsigned char>(std::int64_t(m_band_rows) * std::int64_t(row_bytes),
                                        _zeroed{}),
                _autobuf<unsigned char>(
                    m_band_rows < m_height ? std::int64_t(m_band_rows) * std::int64_t(row_bytes) : 0,
                    _zeroed{})} {}

unsigned char* _band_buffers::row(int y) {
    VOV_ASSERT(y >= 0 && y < m_height);
    // With band_rows 4, row 9 is in band 2, so buffer 0, one row in.
    return m_buffers[y / m_band_rows % 2].data() + std::size_t(y % m_band_rows) * m_row_bytes;
}

}  // namespace vov::utils
