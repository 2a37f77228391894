#pragma once
// The sVav encoder: turns an internal image into its codec data.
//
//   _svrx_compressor codec;
//   codec.compress(image, precision, ctl);   // precision 0.01 ... 10 (MacAdam)
//   codec.m_tiles ...                        // the record, ready to be written
//
// The image is built into a 3x pyramid (the full size is read in place),
// the miniature is stored as a plain block and every finer level as
// Huffman-coded residuals against the coarser level as the decoder rebuilds
// it; one brightness code and one chroma code (shared by e and f) cover all
// residual levels. Every pass runs row-parallel on the library's pool, and
// the bit streams are written in pieces side by side, straight into the
// stream: the record is the same for any number of threads.
//
// An image with invalid colours (internal_image.h) is refused with
// _brxerror_runtime "Image could not be saved because some colors in the
// image are invalid" before any work. One compressor encodes one image.

#include <vector>

#include "vivirovar/io/LinLogVav/Huffman/codelength.h"
#include "vivirovar/io/LinLogVav/codec_itf.h"
#include "vivirovar/io/LinLogVav/svrx_image.h"

namespace vov::iVav {

class _svrx_compressor : public _compressor_itf {
public:
    // Progress: 0 to 0.3 the pyramid, 0.3 to 0.5 quantisation, 0.5 to 0.75
    // the codes, 0.75 to 1 the bit streams (nothing after 0.5 for an image
    // too small for a residual level).
    void compress(const image::_internal_image* pimage, float precision,
                  _task_controller& ctl) override;

    // Stores the miniature block and its size.
    void _encode_mini(const _quant_image_t& mini);
    // Builds both code-length sets over the residual levels and stores their
    // blocks.
    void _collect_stats(const std::vector<_quant_image_t>& levels, codelength<int>& lengthsB,
                        codelength<short>& lengthsC, _task_controller& ctl);
    // Appends one tile per residual level, coarsest first.
    void _encode_tiles(const std::vector<_quant_image_t>& levels,
                       const codelength<int>& lengthsB, const codelength<short>& lengthsC,
                       _task_controller& ctl);
};

}  // namespace vov::iVav
