#pragma once
// A float RGB image that lands, row by row, in memory the caller owns, its
// pixels interleaved and its rows following each other without padding:
//
//   float* to = ...;                                  // w x h x 3 floats
//   _interleaved_rows rows(w, h, profile, to);
//   cmss.convert_from_internal(internal, rows, intent);  // rows on the pool
//
// The conversion renders each row straight into place (its rows are offered
// as 32-bit samples); no bitmap of the whole image is made, and no row is
// copied.

#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/bitmap_sample_rows.h"

namespace vov::velmora {

class _interleaved_rows final : public image::_generic_image,
                                public image::_bitmap_image_dest,
                                public image::_bitmap_image_sample_rows {
public:
    static constexpr int kChannels = 3;

    // `to` holds width x height x 3 floats and outlives the image. The
    // colour space is the ICC profile's, of three channels.
    _interleaved_rows(int width, int height, const std::string& profile, float* to);

    // Copies buf (3 x width floats) to row `row`.
    void write_scan(int row, const utils::_autobuf<float>& buf) override;

    // The rows in place, as floats.
    int sample_bits() const override { return 32; }
    void* sample_row(int row) override;
    // Floats are stored as they come; there are no integer samples.
    unsigned encode_sample(float) const override { return 0; }

private:
    float* row_begin(int row) const;

    int m_width;
    int m_height;
    float* m_to;
};

}  // namespace vov::velmora
