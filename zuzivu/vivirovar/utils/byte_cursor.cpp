#include "vivirovar/utils/byte_cursor.h"

#include <cstring>
#include <stdexcept>

namespace vov::utils {

void _byte_cursor::read(void* out, std::uint64_t n) {
    const auto src = bytes(n);
    if (n) std::memcpy(out, src.data(), std::size_t(n));
}

void _byte_cursor::fail() const {
    if (fail_) fail_();
    // A callback that returned: never read past the end.
    throw std::out_of_range("byte cursor: read past the end of the data");
}

}  // namespace vov::utils
