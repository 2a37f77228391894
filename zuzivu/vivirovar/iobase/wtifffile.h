#pragma once
// Writing TIFF structures.
//
// Fill the list of a _wtifffile with IFDs built in the model of tiff.h, then
// save it once through a _writer, whose byte order becomes the file's. The
// file is laid out in one pass from the stream's position: the header, then
// each IFD followed by the data its pseudo-tags place (strips, sub-IFD
// lists) and by the values too long for their entries; offsets that are not
// yet known are patched by seeking back. The stream must allow telling and
// seeking both ways.
//
//   _wtifffile file;
//   auto* ifd = new _ifd;
//   auto* offsets = new _tag_uint(tags::StripOffsets, _tagbase::LONG);
//   auto* counts = new _tag_uint(tags::StripByteCounts, _tagbase::LONG);
//   auto* strips = new _tag_striped_data(*offsets, *counts);
//   strips->get_string().push_back(pixels);
//   ifd->_add(offsets); ifd->_add(counts); ifd->_add(strips);
//   file.get().push_back(ifd);
//   _writer_le out(stream);
//   file.save(out);
//
// Strips made during the save (a _tag_striped_data built on a
// _strip_band_source_itf) are asked for band by band and each band goes to
// the stream as soon as it is filled, so the file is never whole in memory.
//
// TIFF offsets are 32-bit: a position or a reservation beyond 0xFFFFFFFF is
// refused with _brxerror_runtime before anything is written there.

#include <cstdint>

#include "vivirovar/iobase/tiff.h"

namespace vov::io::tiff {

// The next free stream position of the file being written.
class _tifflayout {
public:
    explicit _tifflayout(unsigned start) : offset_(start) {}
    unsigned get() const { return offset_; }
    // Reserves n bytes from the offset (extending the stream with zero bytes
    // where it is shorter) and moves the offset past them.
    void advance(_writer& writer, unsigned long n);
    // Refuses a reservation of n bytes that would pass 0xFFFFFFFF.
    void check(std::uint64_t n) const;

private:
    unsigned offset_;
};

// An offset that is only recorded (the first IFD of a sub-IFD list).
class _offset_record_uint32 : public _offset_provider_itf {
public:
    explicit _offset_record_uint32(unsigned value) : value_(value) {}
    unsigned get() const { return value_; }
    void set_offset(_writer&, unsigned offset) override { value_ = offset; }

private:
    unsigned value_;
};

class _wtifffile : public _offset_provider_itf {
public:
    _wtifffile();
    _wtifffile(const _wtifffile&) = delete;
    _wtifffile& operator=(const _wtifffile&) = delete;
    ~_wtifffile() override;

    // The list to fill.
    _ifdlist& get() { return list_; }
    operator _ifdlist&() { return list_; }

    void save(_writer& writer, _task_controller& controller);
    void save(_writer& writer);

    // Patches the header's first-IFD field.
    void set_offset(_writer& writer, unsigned offset) override;

private:
    _ifdlist list_;
    std::int64_t header_field_ = -1;
};

}  // namespace vov::io::tiff
