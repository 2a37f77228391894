#pragma once
// Rendering intents of colour conversions, numbered as in ICC profiles.
//
// Only the ICC chain builders read the intent; every caller of the library
// passes RI_PERCEPTUAL. (The RI_ prefix keeps clear of the INTENT_ macros of
// lcms2, which tests and benchmarks include.)

namespace vov::cmss {

enum _rendering_intent : int {
    RI_PERCEPTUAL = 0,
    RI_RELATIVE_COLORIMETRIC = 1,
    RI_SATURATION = 2,
    RI_ABSOLUTE_COLORIMETRIC = 3,
};

}  // namespace vov::cmss
