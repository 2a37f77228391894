#pragma once
// The EXIF reader: IFD0 and the EXIF IFD of a TIFF structure as the
// metadata block "EXIF" of readable texts and numbers.
//
// The TIFF input reads a file's own IFD0, the JPEG input the TIFF structure
// of an APP1 "Exif" marker, the raw input a raw file that is a TIFF
// structure; each files the result as the block "EXIF":
//
//   _tifffile file(stream);
//   meta.get_format_blocks()["EXIF"] =
//       exif::_reader::get_meta(*file.get().front(), file.get_reader(), false);
//
// Only IFD0 and the EXIF IFD are read (no GPS or interoperability IFD, the
// maker note is not interpreted). Every entry of the block is read on its
// own: a missing, mistyped or malformed tag drops that entry (or gives its
// default, see exif_tables.h) and nothing else. Only a missing or broken
// ExifIFD pointer or EXIF IFD makes the whole read fail.

#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/tiff.h"
#include "vivirovar/meta_collection.h"

namespace vov::io::exif {

class _reader : public tiff::_ifd {
public:
    // Reads the EXIF IFD at the reader's position; `parent` is IFD0 of the
    // same structure and must outlive this object.
    _reader(const tiff::_ifd& parent, basic_types::_reader& reader);
    ~_reader() override;

    // A new reader (owned by the caller) over the IFD that IFD0's ExifIFD
    // tag points at. The container's errors ("Tag {0} is not found", "Tag has
    // multiple values", a malformed IFD) pass unchanged.
    static _reader* create(const tiff::_ifd& parent, basic_types::_reader& reader);

    // The block. `compressed` adds the four entries that describe compressed
    // image data (PixelXDimension, PixelYDimension, ComponentsConfiguration,
    // CompressedBitsPerPixel); only JPEG data asks for them.
    image::_meta_collection get_meta(bool compressed) const;
    // create, then get_meta.
    static image::_meta_collection get_meta(const tiff::_ifd& parent, basic_types::_reader& reader,
                                            bool compressed);

    // The MakerNote tag of the EXIF IFD; "Tag {0} is not found" without one.
    const tiff::_tagbase* get_makernote() const;

private:
    const tiff::_ifd& parent_;
    basic_types::_endian_type order_;
};

}  // namespace vov::io::exif
