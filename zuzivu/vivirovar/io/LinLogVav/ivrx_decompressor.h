#pragma once
// The decoder of legacy iVav data (format version "0004"): an integer
// wavelet decomposition (llv64/wavelet2d.h) of a 32-bit brightness plane
// and two 16-bit chroma planes, stored as a miniature of at most 19 x 19
// pixels (8 bytes each, big-endian: B int32, e int16, f int16) and one
// Huffman-coded tile per split, coarsest first. The integers map to the
// image as b = max(B, 0) / K, e = e / C and f = f / C (chroma clamped to
// +-0.96), and the image's B0 becomes Blin; brightness beyond the image's
// range is clamped (internal_image.h fix()), and scale factors whose values
// cannot be represented are refused ("File read error").
//
//   _ivrx_decompressor codec;
//   static_cast<_compressed_data&>(codec) = data;   // filled by the Vav reader
//   codec.decompress(image, ctl);                    // image of the stored size
//
// Tile sizes that do not follow the decomposition, short blocks and
// damaged codes are refused before the image's planes change; the tiles
// are decoded in parallel and the wavelet inverted row- and
// column-parallel, with the same result for any number of threads.

#include "vivirovar/io/LinLogVav/codec_itf.h"

namespace vov::iVav {

class _ivrx_decompressor : public _decompressor_itf {
public:
    // The controller only gets the final report.
    void decompress(image::_internal_image* image, _task_controller& ctl) const override;
};

}  // namespace vov::iVav
