/*
 * Holds a float RGB image as three separate planes of `width × rows_kept` floats. The constructor
 * builds the bitmap meta from the ICC profile and rejects any colour space without three samples
 * per pixel. Every row access goes through offset(y) = (y % rows_kept) × width. With width 100 and
 * 16 rows kept, row 37 lands in stored row 5, at float 500 of each plane. read_scan and write_scan
 * convert one row between the planes and interleaved RGB triples. plane() is meant only for an
 * image that keeps all its rows.
 */
#include "planar_image.h"

#include <cstdint>

#include "vivirovar/colorspace.h"
#include "zuzivu/throwif.h"

namespace vov::velmora {

namespace {

constexpr const char* kSource = "external/vavPlugin/common/planar_image";

}  // namespace

// rows_kept of 0, of a negative number, or of height or more keeps all rows. Sizes are computed in
// 64 bits: 50000 × 50000 floats would overflow an int.
_planar_image::_planar_image(int width, int height, const std::string& profile, int rows_kept)
    : _generic_image(
          new image::_bitmap_image_meta(width, height, color::_colorspace_ICC::create(profile)),
          image::IMGTYPE_BITMAP),
      m_width(width),
      m_height(height),
      m_rows_kept(rows_kept > 0 && rows_kept < height ? rows_kept : height),
      m_planes{utils::_autobuf<float>(std::int64_t(width) * m_rows_kept),
               utils::_autobuf<float>(std::int64_t(width) * m_rows_kept),
               utils::_autobuf<float>(std::int64_t(width) * m_rows_kept)} {
    VOV_ASSERT(width > 0 && height > 0);
    // Rows are read as many samples a pixel as the colour space has.
    if (get_meta().get_colorspace().datacount() != kPlanes)
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__,
                                           "The document's profile is not an RGB profile");
}

float* _planar_image::plane(int c) {
    // A band image holds only rows_kept rows, so a whole-plane pointer would not cover height
    // rows.
    VOV_ASSERT(m_rows_kept == m_height);
    return m_planes[c].data();
}

const float* _planar_image::plane(int c) const {
    VOV_ASSERT(m_rows_kept == m_height);
    return m_planes[c].data();
}

float* _planar_image::row(int c, int y) {
    VOV_ASSERT(y >= 0 && y < m_height);
    // Wraps modulo rows_kept, so the same stored row is reused by every rows_kept-th image row.
    return m_planes[c].data() + offset(y);
}

void _planar_image::read_scan(int row, utils::_autobuf<float>& buf) const {
    VOV_ASSERT(row >= 0 && row < m_height && buf.size() == kPlanes * m_width);
    const std::int64_t base = offset(row);
    const float* __restrict r = m_planes[0].data() + base;
    const float* __restrict g = m_planes[1].data() + base;
    const float* __restrict b = m_planes[2].data() + base;
    // `__restrict` promises the compiler that the planes and buf do not overlap, which lets it
    // vectorise the copy.
    float* __restrict to = buf.data();
    for (int x = 0; x < m_width; ++x) {
        // Pixel x occupies buf[3x], buf[3x+1] and buf[3x+2] as R, G and B.
        to[3 * x] = r[x];
        to[3 * x + 1] = g[x];
        to[3 * x + 2] = b[x];
    }
}

void _planar_image::write_scan(int row, const utils::_autobuf<float>& buf) {
    VOV_ASSERT(row >= 0 && row < m_height && buf.size() == kPlanes * m_width);
    const std::int64_t base = offset(row);
    float* __restrict r = m_planes[0].data() + base;
    float* __restrict g = m_planes[1].data() + base;
    float* __restrict b = m_planes[2].data() + base;
    const float* __restrict from = buf.data();
    for (int x = 0; x < m_width; ++x) {
        // The exact inverse of read_scan: each triple is split back into the three planes.
        r[x] = from[3 * x];
        g[x] = from[3 * x + 1];
        b[x] = from[3 * x + 2];
    }
}

}  // namespace vov::velmora
