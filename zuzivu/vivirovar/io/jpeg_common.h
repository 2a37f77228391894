#pragma once
// What the JPEG input and output share: libjpeg's error record, the way
// every library call is made, and the markers of EXIF and ICC data.
//
// libjpeg reports a failure by calling its error_exit, which must not
// return. Here it formats the library's message into the record and jumps
// back to the jump point of the call that failed; warnings (corrupt data the
// library could skip) end the call the same way, trace messages are ignored.
// Every library call goes through guarded(), which sets the jump point in a
// frame that holds nothing with a destructor, so the jump skips only the
// library's own frames:
//
//   _error_record err;
//   install(err, cinfo);                       // before jpeg_CreateDecompress
//   if (!guarded(err, [&] { jpeg_read_header(&cinfo, TRUE); }))
//       throw ... err.message ...;
//
// Messages are the library's own texts (its message table), never codes.

#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <type_traits>

#include <jpeglib.h>
#include <jerror.h>  // the library's message symbols (JERR_...)

#include "vivirovar/colorspace.h"

namespace vov::io::jpeg_common {

// The markers of the metadata both sides carry: EXIF in APP1, ICC profiles
// in APP2.
inline constexpr int kMarkerAPP1 = JPEG_APP0 + 1;
inline constexpr int kMarkerAPP2 = JPEG_APP0 + 2;

struct _error_record {
    jpeg_error_mgr mgr;  // first: the library sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The library's standard error manager with error_exit and emit_message
// below; the message starts empty. Sets cinfo.err.
void install(_error_record& record, jpeg_common_struct& cinfo);

// Formats the library's message into the record and jumps (value 1).
[[noreturn]] void error_exit(jpeg_common_struct* cinfo);
// Warnings (level < 0) end the operation as errors do; trace output is
// ignored.
void emit_message(jpeg_common_struct* cinfo, int level);

// The library's colour space for samples of a colour space's data space
// (RGB, YCbCr, grey, CMYK); JCS_UNKNOWN for any other.
J_COLOR_SPACE jpeg_space_of(const color::_colorspace& cs);

// Raises the library error `code` (one of the library's JERR_ symbols) from
// inside a callback, through error_exit.
[[noreturn]] void raise(jpeg_common_struct* cinfo, int code);

// Ends the library call from inside a callback without a message of the
// library's: the caller of guarded() knows why (it set the reason itself).
[[noreturn]] void abandon(jpeg_common_struct* cinfo);

// Destroys a library record that was created, also when the object that
// holds it fails half-way through its construction.
template <class Record, void (*Destroy)(Record*)>
class _record_guard {
public:
    _record_guard() = default;
    _record_guard(const _record_guard&) = delete;
    _record_guard& operator=(const _record_guard&) = delete;
    ~_record_guard() {
        if (record_) Destroy(record_);
    }
    void arm(Record* record) { record_ = record; }

private:
    Record* record_ = nullptr;
};

// Runs f() with the jump point set; false when the library raised an error,
// whose text is then in record.message. f must not own anything that needs
// destroying (capture by reference), since a jump abandons its frame.
template <class F>
bool guarded(_error_record& record, F&& f) {
    static_assert(std::is_trivially_destructible_v<std::remove_reference_t<F>>,
                  "a libjpeg call must not hold objects with destructors");
    if (setjmp(record.jump)) return false;
    f();
    return true;
}

}  // namespace vov::io::jpeg_common
