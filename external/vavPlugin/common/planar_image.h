#pragma once
// A float RGB image kept as three planes, which reads and writes as rows
// of interleaved pixels:
//
//   auto image = std::make_unique<_planar_image>(w, h, host_profile);
//   // the host writes channel c into image->plane(c), w floats a row
//   std::unique_ptr<_internal_image> internal(
//       cmss.convert_to_internal(image.release(), intent));  // rows on the pool
//
//   _planar_image rendered(w, h, profile);
//   cmss.convert_from_internal(internal, rendered, intent);  // rows on the pool
//   // the host reads channel c from rendered.plane(c)
//
// Each of the host's channels comes from or lands in a plane of its own,
// contiguously, and the conversion interleaves or splits a row only when it
// reads or writes it, on its own row-parallel pass; no interleaved bitmap of
// the whole image is made.
//
// An image converted band by band as its rows arrive may keep only the last
// rows_kept rows: row y then lives in the planes' row y % rows_kept, and the
// caller sees to it that a row is not overwritten while it is still read.

#include <cstdint>
#include <string>

#include "vivirovar/bitmap_image.h"

namespace vov::velmora {

class _planar_image final : public image::_generic_image,
                            public image::_bitmap_image_source,
                            public image::_bitmap_image_dest {
public:
    static constexpr int kPlanes = 3;

    // The planes are not initialised. The colour space is the ICC profile's;
    // one of other than three channels is _brxerror_runtime. rows_kept: the
    // rows the planes hold, all when 0 or more than height.
    _planar_image(int width, int height, const std::string& profile, int rows_kept = 0);

    // Plane c (0 to 2) of an image that keeps all its rows: height rows of
    // width floats.
    float* plane(int c);
    const float* plane(int c) const;
    // Row y of plane c; the rows after it up to the next multiple of
    // rows_kept() follow it contiguously.
    float* row(int c, int y);
    int rows_kept() const { return m_rows_kept; }

    // Fills buf (3 x width floats) with row `row`, pixel by pixel.
    void read_scan(int row, utils::_autobuf<float>& buf) const override;
    // Splits buf (3 x width floats) into row `row` of the planes.
    void write_scan(int row, const utils::_autobuf<float>& buf) override;
    bool is_hdr() const override { return true; }

private:
    std::int64_t offset(int y) const { return std::int64_t(y % m_rows_kept) * m_width; }

    int m_width;
    int m_height;
    int m_rows_kept;
    utils::_autobuf<float> m_planes[kPlanes];
};

}  // namespace vov::velmora
