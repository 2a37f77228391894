#pragma once
// The metadata block "TIFF": the descriptive baseline tags of IFD0.
//
// _tiff_meta reads an IFD into the block (the TIFF input files it as
// "TIFF", the JPEG input applies it to IFD0 of its EXIF data);
// _write_tiff_meta writes the block's texts, a Software tag naming this
// library and the resolution back into an IFD being built:
//
//   meta.get_format_blocks()[G_TIFF_BLOCK] = _tiff_meta(*file.get().front());
//   _write_tiff_meta(ifd0, image.get_meta());
//
// Entries (names as in the block):
//
//   Width, Height, PageNumber, PageTotal           int       read only
//   PhotometricInterpretation, Compression         text      read only ("RGB", "LZW", ...)
//   XResolution, YResolution                       rational  read and written
//   ResolutionUnit                                 text      read and written ("Inch", ...)
//   DocumentName, PageName, ImageDescription,      text      read and written
//     Make, Model, DateTime, Copyright
//   Software                                       text      read; written as this library
//   TargetPrinter, Artist, HostComputer            text      read only
//
// Each tag is handled on its own: one that is missing, mistyped or not
// Latin-1 is skipped, never an error. Compression and ResolutionUnit are
// always present (defaults 1 and 2); the resolution is always written (72
// dpi unless the block or the image's "DPI" tag says otherwise, "DPI"
// winning).

#include "vivirovar/generic_meta.h"
#include "vivirovar/iobase/tiff.h"
#include "vivirovar/meta_collection.h"

namespace vov::io {

// The block's name, and the entry the TIFF input adds: the sample type of
// the file, "float", "8bit" or "16bit".
inline constexpr const char* G_TIFF_BLOCK = "TIFF";
inline constexpr const char* G_TIFF_DATA_TYPE = "data type";

class _tiff_meta : public image::_meta_collection {
public:
    explicit _tiff_meta(const tiff::_ifd& ifd);
    ~_tiff_meta() override;
};

class _write_tiff_meta {
public:
    _write_tiff_meta(tiff::_ifd& ifd, const image::_generic_image_meta& meta);
};

}  // namespace vov::io
