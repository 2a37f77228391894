// Reads arbitrary bytes as an operations-history text from an image (the
// first byte chooses the decimals) and rewrites its numbers for display: any
// text an image holds may come back unchanged, never crash or hang.
//   ./build-fuzz/fuzz/history_text_fuzz -max_total_time=300 -timeout=5

#include <cstddef>
#include <cstdint>
#include <string>

#include <QString>

#include "core/document/history_ex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int decimals = data[0] % 10;
    std::wstring text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).toStdWString();
    const std::wstring before = text;
    if (!_history_ex::set_float_precision(decimals, text) && text != before) __builtin_trap();
    return 0;
}
