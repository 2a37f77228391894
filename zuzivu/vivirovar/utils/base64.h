#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks) for
// binary data carried inside text metadata: ICC profiles, EXIF blocks,
// serialised thumbnails.
//
//   std::string text = base64::encode(profile_bytes);
//   std::string back = base64::decode(text);      // == profile_bytes
//
// The decoder is strict: the length must be a multiple of 4, only alphabet
// characters and "=" are allowed (no blanks, no line breaks), and padding
// may only end the last group. Violations throw _brxerror_runtime.

#include <string>

namespace vov::utils::base64 {

// 4 * ceil(n / 3) characters for n bytes; at most 2^31 - 3 input bytes.
std::string encode(const std::string& data);

std::string decode(const std::string& text);

}  // namespace vov::utils::base64
