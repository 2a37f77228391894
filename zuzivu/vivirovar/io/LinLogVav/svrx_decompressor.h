#pragma once
// The sVav decoder: rebuilds an internal image from its codec data.
//
//   _svrx_decompressor codec;
//   static_cast<_compressed_data&>(codec) = data;   // filled by the Vav reader
//   codec.decompress(image, ctl);                    // image of the stored size
//
// The stored sizes must follow the pyramid the image size implies, the
// miniature must hold exactly 8 bytes a pixel, and every level's bit stream
// must hold all of its codes; anything else is refused with "File read
// error" (or the Huffman layer's assertions for damaged code tables) before
// or while decoding. The full-size level's bit stream is decoded by one
// task while the pool decodes and rebuilds the coarser levels and upsizes
// the full size's prediction columns beside it; every level is rebuilt
// row-parallel, and the result does not depend on the number of threads.
// Of several damaged levels, the coarsest one's error is reported.
//
// Reference brightness: the decoder needs the image's B0 (tag "ZUZ::B0")
// to bring decoded values into range. An image without a positive B0 takes
// the file's own brightness (Blin) when that is positive; otherwise the
// file is refused.

#include <vector>

#include "vivirovar/io/LinLogVav/codec_itf.h"
#include "vivirovar/io/LinLogVav/svrx_image.h"

namespace vov::iVav {

class _svrx_decompressor : public _decompressor_itf {
public:
    void decompress(image::_internal_image* image, _task_controller& ctl) const override;

    // Checks the tile and miniature sizes against the pyramid and the
    // block lengths against their sizes.
    void verify_data() const;
    // Reads the miniature block into quantised level 0.
    void decode_mini(_quant_image_t& mini) const;
    // Decodes the tiles into quantised levels 1 ... depth and rebuilds the
    // finer levels on top of the miniature's values in out (see above).
    void decode_levels(std::vector<_quant_image_t>& levels, const std::vector<float>& q,
                       _vav_image_t& out, _task_controller& ctl) const;
private:
    // Makes sure the image has a usable B0 (see above).
    void prepare_B0(image::_internal_image& image) const;
};

}  // namespace vov::iVav
