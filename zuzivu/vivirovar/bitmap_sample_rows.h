#pragma once
// Integer rows a colour conversion may fill itself.
//
// A bitmap destination whose rows are 8- or 16-bit samples in memory offers
// them through this interface beside write_scan; the conversion then stores
// each sample exactly as write_scan would (encode_sample), through tables
// made once, instead of handing over rows of floats. Rows of floats that
// write_scan would store as they come (in the host's byte order) are
// offered as 32-bit samples, and the conversion stores the floats itself.

namespace vov::image {

class _bitmap_image_sample_rows {
public:
    virtual ~_bitmap_image_sample_rows() = default;
    // 8, 16 or 32, the bits of a sample (an unsigned char, unsigned short
    // or float in memory); 0 when write_scan is the only way in.
    virtual int sample_bits() const = 0;
    // The first sample of row `row`, width x channels samples a row.
    virtual void* sample_row(int row) = 0;
    // The value whose bytes in memory are the 8- or 16-bit sample
    // write_scan stores for v (the destination's byte order is folded in
    // here, once per table).
    virtual unsigned encode_sample(float v) const = 0;
};

}  // namespace vov::image
