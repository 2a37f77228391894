#include "vivirovar/utils/band_buffers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zuzivu/throwif.h"

namespace vov::utils {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/utils/band_buffers";

// A buffer of zeros, its memory reused where the pool has some: clearing
// memory already mapped costs far less than faulting in fresh pages.
_autobuf<unsigned char> zeroed(std::size_t bytes) {
    _autobuf<unsigned char> buffer(std::int64_t(bytes), _overwritten{});
    std::memset(buffer.data(), 0, bytes);
    return buffer;
}

}  // namespace

_band_buffers::_band_buffers(int height, int band_rows, std::size_t row_bytes)
    : m_height(std::max(0, height)),
      m_band_rows(std::clamp(band_rows, 1, std::max(1, m_height))),
      m_row_bytes(row_bytes),
      m_buffers{zeroed(std::size_t(m_band_rows) * row_bytes),
                zeroed(m_band_rows < m_height ? std::size_t(m_band_rows) * row_bytes : 0)} {}

unsigned char* _band_buffers::row(int y) {
    VOV_ASSERT(y >= 0 && y < m_height);
    return m_buffers[y / m_band_rows % 2].data() + std::size_t(y % m_band_rows) * m_row_bytes;
}

}  // namespace vov::utils
