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
// whose distinct value blocks together claim more bytes than the stream
// holds. A value block shared by several entries (directories sharing one
// table) is read for each of them; such repeated reads may claim the stream's
// length or kSharedValueBytes, whichever is more. An ASCII block is read and
// split into its strings once however many entries name it; a field keeps at
// most kMaxFieldStrings strings (the first ones), and the ASCII fields of a
// file together at most kMaxTextStrings strings and the stream's length plus
// kSharedValueBytes of characters; a field past those keeps the strings that
// fit, possibly none.
//
// Every directory walk through the file's reader (the chain, read_ifdlists
// of any tag, an _ifdlist read there) shares one record of the IFDs read:
// each IFD of the file is read at most once, so an IFD that lists itself,
// its own chain or an IFD read before is refused as a loop, and lists of
// lists nest at most kMaxIfdDepth deep. A single directory read at an
// offset of the caller's choice (_ifd(get_reader()), the EXIF pattern
// above) follows nothing and stands apart from that record.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>

#include "vivirovar/iobase/tiff.h"

namespace vov::io::tiff {

// The most IFDs one file (or one read outside a file) may hold.
inline constexpr unsigned kMaxIfds = 65536;

// The deepest nesting of IFD lists read through read_ifdlists: the lists of a
// tag of the file's chain are at depth 1, lists named in those at depth 2.
inline constexpr unsigned kMaxIfdDepth = 8;

// Bytes that value blocks read again for further entries may claim, beyond
// the stream's length: a few directories sharing a table is common, a file
// that names one block from every entry is not.
inline constexpr std::uint64_t kSharedValueBytes = 16u << 20;

// Strings one ASCII field keeps; a field of more (NUL padding, or a block of
// nothing but NULs) keeps the first ones. Readers take a field's first
// string or two.
inline constexpr std::size_t kMaxFieldStrings = 1024;

// Strings all ASCII fields of a file keep together.
inline constexpr std::uint64_t kMaxTextStrings = std::uint64_t(1) << 17;

// The reader of a _tifffile: a _reader that also carries the record of the
// file's directory walks.
class _tiff_reader : public _reader {
public:
    using _reader::_reader;

    // The record (opaque to users); null until the file's chain is read.
    _read_context* walks() const { return walks_; }

private:
    friend class _tifffile;
    _read_context* walks_ = nullptr;
};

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
    _tiff_reader reader_;
    unsigned first_offset_ = 0;
    _ifdlist list_;

private:
    std::unique_ptr<_read_context> walks_;
};

}  // namespace vov::io::tiff
