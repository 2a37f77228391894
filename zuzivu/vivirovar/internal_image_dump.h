#pragma once
// The internal-image dump: a snapshot of an internal image in one stream.
//
//   "3210" "\n" width " " height "\n" L "\n"   header (the signature is the
//                                              int 0x30313233 in host order)
//   L bytes                                    the metadata XML of the image
//   width x height floats                      plane b, host byte order
//   width x height floats                      plane e
//   width x height floats                      plane f
//
// The planes come back bit for bit; the tags come back as the metadata XML
// renders them. Dumps are diagnostic files that may be read back from disk,
// so the readers trust nothing in them: the header numbers must be present,
// the metadata length must fit in what the stream still holds, and the planes
// the metadata asks for must be there in full before anything is allocated
// for them. Failures are _brxerror_runtime "Invalid signature" (not a dump of
// this machine's byte order) or "Can't read from stream" (a malformed header
// or too few bytes); a malformed metadata text fails as the metadata reader
// does.
//
//   std::ofstream out(path, std::ios::binary);
//   vov::image::dump_internal(out, image);
//   ...
//   std::unique_ptr<_internal_image> back(vov::image::restore_internal(in));
//
// Both readers start at position 0 of their stream, wherever it stands, and
// leave nothing allocated when they fail.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace vov::image {

class _internal_image;
class _internal_image_meta;

// Writes one dump of image at the stream's position. Neither flushes nor
// checks the stream.
void dump_internal(std::ostream& os, const _internal_image& image);

// The metadata of the dump in is: a new meta (the caller's) of the header's
// size with B0 -1, then filled from the metadata text, whose tags win.
_internal_image_meta* restore_internal_meta(std::istream& is);

// The whole image of the dump in is (the caller's). Its size is that of the
// metadata text's tags; bytes after plane f are not read.
_internal_image* restore_internal(std::istream& is);

}  // namespace vov::image

// The pieces of the format, for the readers and writers above.
namespace vov::image::dump_format {

// The signature as an int in host byte order: "3210" on a little-endian
// machine.
constexpr std::int32_t kSignature = 0x30313233;

struct _header {
    int width = 0;
    int height = 0;
    std::string meta_text;
};

// Writes the header with the metadata text; numbers are plain decimal
// whatever the stream's locale and flags. The writer does not check the stream.
void write_header(std::ostream& os, int width, int height, const std::string& meta_text);
// Writes one plane of count floats as one block.
void write_plane(std::ostream& os, const float* plane, std::size_t count);

// Reads the header and the metadata text from position 0 of the stream
// (seeking there first) and leaves the stream just after the text.
_header read_header(std::istream& is);

// Checks that the stream holds three planes of width x height floats after
// its position: sizes must be positive and their product an int. Throws
// "Can't read from stream" otherwise, before any plane is allocated.
void check_planes(std::istream& is, int width, int height);
// Reads one plane of count floats; throws "Can't read from stream" when the
// stream ends early.
void read_plane(std::istream& is, float* plane, std::size_t count);

}  // namespace vov::image::dump_format
