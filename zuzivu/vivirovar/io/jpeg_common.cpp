/*
 * Implements libjpeg's error hooks on top of _error_record. install() puts them in place, and
 * error_exit() and emit_message() turn library errors and warnings into a longjmp to the jump
 * point set by guarded(). raise() and abandon() let callbacks end a library call the same way.
 */
#include "vivirovar/io/jpeg_common.h"

#include <cstdlib>

namespace vov::io::jpeg_common {

namespace {

_error_record& record_of(jpeg_common_struct* cinfo) {
    // The error manager is the record's first member.
    return *reinterpret_cast<_error_record*>(cinfo->err);
}

}  // namespace

void install(_error_record& record, jpeg_common_struct& cinfo) {
    // jpeg_std_error fills every hook with the library's defaults first, so format_message and the
    // message table stay the library's own.
    jpeg_std_error(&record.mgr);
    record.mgr.error_exit = error_exit;
    record.mgr.emit_message = emit_message;
    record.message[0] = '\0';
    cinfo.err = &record.mgr;
}

void error_exit(jpeg_common_struct* cinfo) {
    _error_record& record = record_of(cinfo);
    (*cinfo->err->format_message)(cinfo, record.message);
    std::longjmp(record.jump, 1);
}

void emit_message(jpeg_common_struct* cinfo, int level) {
    if (level >= 0) return;  // trace output
    error_exit(cinfo);
}

void raise(jpeg_common_struct* cinfo, int code) {
    cinfo->err->msg_code = code;
    (*cinfo->err->error_exit)(cinfo);
    std::abort();  // error_exit never returns
}

void abandon(jpeg_common_struct* cinfo) {
    _error_record& record = record_of(cinfo);
    // Emptied so that no earlier library text is taken for the reason the call ended.
    record.message[0] = '\0';
    std::longjmp(record.jump, 1);
}

J_COLOR_SPACE jpeg_space_of(const color::_colorspace& cs) {
    switch (cs.get_dataspace()) {
        case color::_colorspace::SPACE_RGB:
            return JCS_RGB;
        case color::_colorspace::SPACE_YCBR:
            return JCS_YCbCr;
        case color::_colorspace::SPACE_GRAY:
            return JCS_GRAYSCALE;
        case color::_colorspace::SPACE_CMYK:
            return JCS_CMYK;
        default:
            return JCS_UNKNOWN;
    }
}

}  // namespace vov::io::jpeg_common
