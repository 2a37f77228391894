#pragma once
// What the OpenEXR drivers share: OpenEXR's size limits and the translation
// of its exceptions.
//
//   return openexr::translated(kSource, __LINE__, [&] { return new _exr_file(stream); });
//
// OpenEXR reports failures (not an OpenEXR file, damaged headers or pixel
// data, stream errors) as its own exceptions, all std::exception; inside
// translated() they become _brxerror_runtime with OpenEXR's text. The
// library's own errors and std::bad_alloc pass unchanged.

#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "vivirovar/zorerror.h"

namespace vov::io::openexr {

// The most pixels an image read or written may have (16384 x 16384), and
// the largest width, height and tile side OpenEXR accepts in a header.
inline constexpr std::uint64_t G_EXR_MAX_PIXELS = std::uint64_t(1) << 28;
inline constexpr int G_EXR_MAX_SIDE = 1 << 20;
inline constexpr int G_EXR_MAX_TILE = 4096;

// Sets OpenEXR's header limits (once per process; never its thread count).
void limit_sizes();

[[noreturn]] void rethrow_as_runtime(const char* source, int line, const std::exception& e);

template <class F>
auto translated(const char* source, int line, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const _brxerror&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        rethrow_as_runtime(source, line, e);
    }
}

}  // namespace vov::io::openexr
