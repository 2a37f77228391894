#pragma once
// The largest picture an input driver makes: a size read from a file is
// checked against it before anything of that size is allocated.
//
//   if (image_too_large(width, height)) fail(..., tr("image too large"));

#include <cstdint>

namespace vov::io {

// The most pixels an image may have (16384 x 16384).
inline constexpr std::uint64_t G_MAX_PIXELS = std::uint64_t(1) << 28;

// Whether width x height pixels exceed G_MAX_PIXELS (in 64 bits).
constexpr bool image_too_large(std::uint64_t width, std::uint64_t height) {
    return width * height > G_MAX_PIXELS;
}

}  // namespace vov::io
