// Fuzzes the message-formatter's pattern parser, narrow and wide: patterns
// come from translation files. Any pattern either parses, binds arguments
// and renders, or fails with the library's "Template error". A pattern with
// no quote renders unbound exactly as written.
//
//   ninja -C build-fuzz fuzz_seeds
//   ./build-fuzz/fuzz/mformat_fuzz corpus/mformat build-fuzz/fuzz/seeds/mformat_fuzz -max_total_time=300

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vivirovar/zorerror.h"
#include "zuzivu/utils/mformat.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

template <class Ch>
void exercise(const std::basic_string<Ch>& pattern, const std::basic_string<Ch>& argument) {
    try {
        const vov::utils::_basic_mformat<Ch> format(pattern);
        if (pattern.find(Ch(0x27)) == std::basic_string<Ch>::npos) check(format.str() == pattern);
        (void)(format % argument % 42 % -1.5f % argument).str();
    } catch (const vov::_brxerror_runtime&) {
        // A malformed pattern is refused.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string pattern(reinterpret_cast<const char*>(data), size);
    exercise<char>(pattern, "{0}''x");
    std::wstring wide;
    for (const unsigned char c : pattern) wide += wchar_t(c);
    exercise<wchar_t>(wide, L"{1}'");
    return 0;
}
