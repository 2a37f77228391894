#pragma once
// The EXIF writer: the metadata block "EXIF" back into an EXIF IFD.
//
// The inverse of the EXIF reader (exif_read.h): the block's texts and
// numbers become binary tags of a new EXIF IFD, which is attached to the
// IFD0 a caller is building through the ExifIFD pointer tag and a sub-IFD
// pseudo-tag that places the IFD when the file is saved:
//
//   _ifd* ifd0 = ...;                      // the TIFF output's IFD0
//   try {
//       exif::write(*ifd0, image.get_meta(), ENDIAN_LITTLE);
//   } catch (const std::exception&) {}    // the file is written without EXIF
//
// ExifVersion is always "0220" and FlashpixVersion "0100". The block must
// hold "FlashpixVersion" and "ColorSpace" as Latin-1 strings (as the reader
// makes them); without them, or without a block, the metadata error passes
// and IFD0 is left unchanged. Every other entry is written on its own: a
// missing or malformed entry is left out. Image-level tags (resolution,
// make, model, dates of IFD0) are not written here but from the "TIFF" block
// (tiff_meta.h).
//
// `order` is the byte order of the structure being written; it matters only
// for the bytes of a UCS-2 user comment and of the CFA pattern's counts,
// which are copied verbatim.

#include "vivirovar/generic_meta.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/tiff.h"

namespace vov::io::exif {

void write(tiff::_ifd& ifd0, const image::_generic_image_meta& meta, basic_types::_endian_type order);

}  // namespace vov::io::exif
