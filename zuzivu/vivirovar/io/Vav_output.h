#pragma once
// Writing the Vav file layout (the reading side, with the description of
// the layout, is Vav_input.h).
//
// _ovrxfile builds the whole TIFF structure of one Vav file from the codec
// data, the thumbnail and the image's metadata; the TIFF writer then lays
// it out and writes it, every write checked:
//
//   _ovrxfile file(compressed, *thumbnail, image.get_meta());
//   basic_types::_writer_be out(stream);            // Vav files are big-endian
//   file.save(out, ctl);
//
// IFD 0 is the thumbnail (one strip of 8-bit RGB pixels) with the tag
// IFDOffset, whose value the writer sets to the position of the IFD list:
// the metalayer IFD (size, versions "0100" and "0204", the metadata XML, the
// precision), the background IFD (scalars, code-length blocks, miniature) and
// one IFD per tile. Every block is a copy held by the structure, written as
// one strip beside the CRC-32 of its bytes.

#include "vivirovar/io/LinLogVav/compressed_data.h"
#include "vivirovar/iobase/wtifffile.h"

namespace vov::image {
class _bitmap_image_uint8;
class _generic_image_meta;
}  // namespace vov::image

namespace vov::io::vav_output {

class _ovrxfile : public tiff::_wtifffile {
public:
    // Builds the structure; the arguments are copied and may go afterwards.
    _ovrxfile(const iVav::_compressed_data& compressed, const image::_bitmap_image_uint8& thumbnail,
              const image::_generic_image_meta& meta);
    ~_ovrxfile() override;

    // The thumbnail tags and strip of IFD 0; the thumbnail must be at least
    // 1 x 1 pixels of three 8-bit samples.
    static void _fill_thumbnail_ifd(tiff::_ifd& ifd, const image::_bitmap_image_uint8& thumbnail);
    // The metalayer IFD: the size and precision of the codec data, this
    // build's versions and the metadata's XML.
    static void _fill_metalayer(tiff::_ifd& ifd, const iVav::_compressed_data& compressed,
                                const image::_generic_image_meta& meta);
    // Appends the background IFD and one IFD per tile to the list.
    static void _fill_background(tiff::_ifdlist& list, const iVav::_compressed_data& compressed);
    // A new IFD for one tile (the caller's).
    static tiff::_ifd* _create_tileifd(const iVav::iVav_tile& tile);
};

}  // namespace vov::io::vav_output
