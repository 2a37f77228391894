// Feeds arbitrary text to the base64 decoder: it either refuses it with the
// library's runtime error or gives bytes that encode and decode back to
// themselves. Arbitrary bytes always survive encoding and decoding.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "vivirovar/utils/base64.h"
#include "vivirovar/zorerror.h"

namespace base64 = vov::utils::base64;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        const std::string bytes = base64::decode(input);
        if (bytes.size() > input.size() / 4 * 3) std::abort();
        if (base64::decode(base64::encode(bytes)) != bytes) std::abort();
    } catch (const vov::_brxerror_runtime&) {
        // Malformed base64 is refused: that is the expected outcome.
    }
    if (base64::decode(base64::encode(input)) != input) std::abort();
    return 0;
}
