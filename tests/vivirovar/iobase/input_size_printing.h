#pragma once
// Test support: a picture's size in the tests' messages, "W x H".

#include <ostream>

#include "vivirovar/iobase/input_factories.h"

namespace vov::io {

inline void PrintTo(const _image_size& size, std::ostream* out) { *out << size.width << " x " << size.height; }

}  // namespace vov::io
