/*
 * Renders an image straight into a caller's float buffer. row_begin finds the start of a row three
 * times width floats apart. write_scan copies one whole row there, and sample_row hands out the
 * same address so the conversion can write in place.
 */
#include "interleaved_rows.h"

#include <cstdint>
#include <cstring>

#include "vivirovar/colorspace.h"
#include "zuzivu/throwif.h"

namespace vov::velmora {

namespace {

constexpr const char* kSource = "external/vavPlugin/common/interleaved_rows";

}  // namespace

_interleaved_rows::_interleaved_rows(int width, int height, const std::string& profile, float* to)
    : _generic_image(
          new image::_bitmap_image_meta(width, height, color::_colorspace_ICC::create(profile)),
          image::IMGTYPE_BITMAP),
      m_width(width),
      m_height(height),
      m_to(to) {
    VOV_ASSERT(width > 0 && height > 0 && to != nullptr);
    // The profile's colour space must carry exactly the three channels the row layout assumes.
    VOV_ASSERT(get_meta().get_colorspace().datacount() == kChannels);
}

float* _interleaved_rows::row_begin(int row) const {
    VOV_ASSERT(row >= 0 && row < m_height);
    // 64-bit arithmetic: row 30000 at width 30000 gives 2,700,000,000 floats, beyond int32.
    return m_to + std::int64_t(row) * kChannels * m_width;
}

void _interleaved_rows::write_scan(int row, const utils::_autobuf<float>& buf) {
    const std::int64_t row_floats = std::int64_t(kChannels) * m_width;
    VOV_ASSERT(buf.size() == row_floats);
    std::memcpy(row_begin(row), buf.data(), std::size_t(row_floats) * sizeof(float));
}

void* _interleaved_rows::sample_row(int row) { return row_begin(row); }

}  // namespace vov::velmora
