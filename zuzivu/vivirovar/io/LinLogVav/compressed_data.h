#pragma once
// The codec data of one Vav image, as the file holds it.
//
// The encoder fills a _compressed_data; the Vav writer puts it into the file,
// the Vav reader fills one back from a file for the decoders. Byte strings
// are the codec's blocks exactly as stored (each block has a fixed byte order
// of its own, whatever the file's TIFF byte order).

#include <string>
#include <vector>

#include "vivirovar/io/LinLogVav/metalayer.h"

namespace vov::iVav {

// One pyramid level: its size and its bit stream.
struct iVav_tile {
    int width = 0;
    int height = 0;
    std::string data;
};

// The background of the codec data: the scalars, the two code-length blocks
// and the miniature (the coarsest level).
struct background {
    // Brightness linear threshold: the image's B0 at encoding.
    float Blin = 0.0f;
    // Brightness multiplier.
    float K = 0.0f;
    // Chromatic multiplier.
    float C = 0.0f;
    // The brightness and chroma code-length blocks; both empty for an image
    // too small for a residual level.
    std::string codelengthsB;
    std::string codelengthsC;
    int i32MiniatureWidth = 0;
    int i32MiniatureHeight = 0;
    std::string miniature;
};

struct _compressed_data {
    metalayer m_metalayer;
    background m_background;
    // One tile per residual level, coarsest first; the last is full size.
    std::vector<iVav_tile> m_tiles;
};

}  // namespace vov::iVav
