#pragma once
// The two sides of a Vav codec. Each is itself the codec data record it
// fills or reads: a compressor fills its record from an image, the Vav
// reader fills a decompressor's record from a file and the decompressor
// rebuilds the image from it.
//
//   _svrx_decompressor codec;
//   static_cast<_compressed_data&>(codec) = data_from_file;
//   codec.decompress(image.get(), ctl);

#include "vivirovar/internal_image.h"
#include "vivirovar/io/LinLogVav/compressed_data.h"
#include "vivirovar/task_controller.h"

namespace vov::iVav {

class _compressor_itf : public _compressed_data {
public:
    // Fills the record with the codec data of the image.
    virtual void compress(const image::_internal_image* image, float precision,
                          _task_controller& ctl) = 0;
    virtual ~_compressor_itf() = default;
};

class _decompressor_itf : public _compressed_data {
public:
    // Rebuilds the planes b, e and f of an image of the record's size.
    virtual void decompress(image::_internal_image* image, _task_controller& ctl) const = 0;
    virtual ~_decompressor_itf() = default;
};

}  // namespace vov::iVav
