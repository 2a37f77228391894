#pragma once
// Rendering intents of colour conversions, numbered as in ICC profiles.
//
// Only the ICC chain builders read the intent; every caller of the library
// passes INTENT_PERCEPTUAL.

namespace vov::cmss {

enum _rendering_intent : int {
    INTENT_PERCEPTUAL = 0,
    INTENT_RELATIVE_COLORIMETRIC = 1,
    INTENT_SATURATION = 2,
    INTENT_ABSOLUTE_COLORIMETRIC = 3,
};

}  // namespace vov::cmss
