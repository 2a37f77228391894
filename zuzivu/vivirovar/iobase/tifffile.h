#pragma once
// Reading TIFF structures.
//
// _tifffile parses the header at the start of a seekable stream (byte order
// "II" or "MM", 42, the first-IFD offset) and the chain of IFDs into the
// model of tiff.h. Offsets are absolute positions in the stream, so the
// stream's first byte must be the header (a file, or a string stream holding
// an EXIF block). Everything else is read on demand through get_reader():
//
//   _tifffile file(stream);
//   const _ifd& first = *file.get().front();
//   _tag_striped_data strips(file.get_reader(), first);    // StripOffsets/StripByteCounts
//   file.get_reader()->seekg(first.find_uint(tags::ExifIFD));
//   _ifd exif(file.get_reader());
//
// The input is untrusted: every size is checked against the stream's length
// before anything is allocated ("Can't read data"), an IFD chain that comes
// back on itself or whose IFDs overlap, or that holds more than
// kMaxIfds IFDs, is refused as "Malformed TIFF file (...)", and so are IFDs
// whose value blocks together claim more bytes than the stream holds.

#include <istream>

#include "vivirovar/iobase/tiff.h"

namespace vov::io::tiff {

// The most IFDs one chain (or one read_ifdlists call) may hold.
inline constexpr unsigned kMaxIfds = 65536;

class _tifffile {
public:
    explicit _tifffile(std::istream& stream);
    _tifffile(const _tifffile&) = delete;
    _tifffile& operator=(const _tifffile&) = delete;
    virtual ~_tifffile();

    // The IFD chain in file order.
    const _ifdlist& get() const { return list_; }
    operator const _ifdlist&() const { return list_; }

    // The header's first-IFD offset.
    unsigned first_ifd_offset() const { return first_offset_; }

    // The reader over the stream, in the file's byte order.
    _reader& get_reader() { return reader_; }

protected:
    _reader reader_;
    unsigned first_offset_ = 0;
    _ifdlist list_;
};

}  // namespace vov::io::tiff
