// The number routines of host plug-ins over untrusted field texts:
//   ./build-fuzz/fuzz/plugin_host_numbers_fuzz -max_total_time=300
// The input's first 256 bytes are a length-prefixed string buffer, its
// length byte whatever the input says; the last byte chooses the decimals.
// Reading keeps to the buffer and answers 0, 1 or 2 with a value of the
// answer's sign; a number of up to nine whole digits written back reads as
// itself within its decimals; splitting and placeholders keep every string
// within 254 characters with its zero byte.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host_numbers.h"
#include "host_strings.h"

namespace {

using namespace vov::velmora;

void require(bool condition) {
    if (!condition) std::abort();
}

void require_terminated(const unsigned char* s) {
    require(s[0] <= kPStringCapacity);
    require(s[s[0] + 1] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Str255 text;
    std::memset(text, 0, sizeof text);
    std::memcpy(text, data, size < sizeof text ? size : sizeof text);
    const int16 decimals = static_cast<int16>(data[size - 1] % 24) - 2;

    int32 number = 0;
    const int16 answer = StringToNumber(text, &number);
    require(answer >= 0 && answer <= 2);
    require(answer != 0 || number == 0);
    require(answer != 1 || number >= 0);
    require(answer != 2 || number <= 0);

    double value = 0;
    const int16 real_answer = StringToDouble(text, &value);
    require(real_answer >= 0 && real_answer <= 2);
    require(std::isfinite(value));
    require(real_answer != 0 || value == 0);

    Str255 written;
    std::memset(written, 0xEE, sizeof written);
    DoubleToString(value, written, decimals);
    require_terminated(written);
    // Whole parts of up to nine digits read back; rounding the decimals
    // may carry into a tenth digit from 999999999 on, which reads as the
    // saturated 2147483647.
    if (std::fabs(value) < 999999999.0) {
        double back = 0;
        require(StringToDouble(written, &back) != 0);
        const int places = decimals < 1 ? 1 : (decimals > 6 ? 6 : decimals);
        require(std::fabs(back - value) <= std::pow(10.0, -places) + 1e-6);
    }

    Str255 whole, fraction;
    std::memcpy(whole, text, sizeof whole);
    DivideAtDecimal(whole, fraction);
    require_terminated(whole);
    require_terminated(fraction);
    require(whole[0] + fraction[0] <= (text[0] < kPStringCapacity ? text[0] : kPStringCapacity));

    Str255 message;
    std::memcpy(message, text, sizeof message);
    PIParamText(message, written, fraction, text);
    require_terminated(message);
    return 0;
}
