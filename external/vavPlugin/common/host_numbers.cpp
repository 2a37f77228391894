/*
 * Converts between length-prefixed strings, where byte 0 holds the length and the characters sit
 * at 1 to s[0], and numbers. StringToNumber gathers the digits of a signed integer. StringToDouble
 * splits the text at its last decimal mark with DivideAtDecimal, reads the whole part with
 * StringToNumber, and adds the fraction digits. DoubleToString writes a value with at least one
 * decimal by taking off digits one at a time and rounding half up with round_up. power raises an
 * integer and saturates on overflow.
 */
#include "host_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "host_strings.h"

namespace vov::velmora {

namespace {

// Nine decimal digits always fit in int32. With more than nine, StringToNumber returns int32's
// maximum instead.
constexpr int kMaxDigits = 9;
constexpr int32 kTooManyDigits = 2147483647;
// Fraction digits beyond a double's precision change nothing.
constexpr int kFractionDigits = 17;

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The position of the first character after the leading spaces.
int after_spaces(const unsigned char* s) {
    // Index 1 is the first character. For "  7" this returns 3, and for a string of only spaces it
    // returns s[0] + 1, which is past the end.
    int i = 1;
    while (i <= s[0] && s[i] == ' ') ++i;
    return i;
}

// Adds one to the last digit of a string of decimal digits, carrying to the
// left; a carry out of the first digit puts a "1" in front.
void round_up(std::string& digits) {
    // For example, "199" becomes "200" and "99" becomes "100".
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

int32 power(int32 base, int16 exponent) {
    // The product stays in int64 and is checked after every step, so it cannot overflow int64. For
    // example, power(-10, 11) saturates to int32's minimum. An exponent of zero or below returns
    // 1.
    const bool negative = base < 0 && exponent % 2 != 0;
    std::int64_t result = 1;
    for (int16 i = 0; i < exponent; ++i) {
        result *= base;
        if (result > std::numeric_limits<int32>::max() || result < std::numeric_limits<int32>::min())
            return negative ? std::numeric_limits<int32>::min() : std::numeric_limits<int32>::max();
    }
    return static_cast<int32>(result);
}

int16 StringToNumber(const unsigned char* s, int32* value) {
    int i = after_spaces(s);
    // A minus sign counts only directly after the leading spaces.
    const bool negative = i <= s[0] && s[i] == '-';
    if (negative) ++i;
    std::int64_t number = 0;
    int digits = 0;
    for (; i <= s[0]; ++i) {
        // Non-digits are skipped rather than ending the number, so "1a2" reads as 12. A lone "-"
        // reads as 0 and returns 0.
        if (!is_digit(s[i])) continue;
        if (++digits <= kMaxDigits) number = number * 10 + (s[i] - '0');
    }
    // Digits past the ninth are still counted, so "1234567890" yields 2147483647, or its negation
    // when a minus sign came first.
    if (digits > kMaxDigits) number = kTooManyDigits;
    if (value) *value = static_cast<int32>(negative ? -number : number);
    if (digits == 0) return 0;
    return negative ? 2 : 1;
}

int16 StringToDouble(const unsigned char* s, double* value) {
    Str255 whole, fraction;
    std::memcpy(whole, s, std::size_t(s[0]) + 1);
    terminate_pstring(whole);
    DivideAtDecimal(whole, fraction);

    int32 whole_value = 0;
    int16 answer = StringToNumber(whole, &whole_value);
    // The sign is read again because a whole part of "-0" gives whole_value 0, which would lose
    // the minus. With this check, "-0.5" gives -0.5.
    const int start = after_spaces(whole);
    const bool negative = start <= whole[0] && whole[start] == '-';

    double part = 0.0, scale = 1.0;
    int digits = 0;
    for (int i = 1; i <= fraction[0]; ++i) {
        // Only the first 17 fraction digits are used; any further digits are ignored.
        if (!is_digit(fraction[i]) || ++digits > kFractionDigits) continue;
        part = part * 10 + (fraction[i] - '0');
        scale *= 10;
    }
    // ".5" has no whole digits, so StringToNumber answers 0; a fraction digit raises that answer
    // to 1, or to 2 when negative.
    if (answer == 0 && digits > 0) answer = negative ? 2 : 1;
    const double magnitude = std::fabs(double(whole_value)) + part / scale;
    if (value) *value = negative ? -magnitude : magnitude;
    return answer;
}

void DoubleToString(double value, unsigned char* out, int16 decimals) {
    PIResetString(out);
    if (!std::isfinite(value)) {
        HostStringCat(out, std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
        return;
    }
    // There is always at least one decimal, so 2 with decimals 0 prints "2.0".
    const int places = decimals < 1 ? 1 : decimals;
    const double magnitude = std::fabs(value);
    const double whole = std::trunc(magnitude);
    double rest = magnitude - whole;

    // The largest finite double has 309 integer digits, which fit in this buffer.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, whole,
                                       std::chars_format::fixed, 0);
    std::string whole_digits(buffer, written.ptr);
    std::string fraction_digits;
    // Extraction stops early once the remainder reaches 0, so 0.5 with 3 places prints "0.5", not
    // "0.500".
    while (int(fraction_digits.size()) < places) {
        rest *= 10;
        const int digit = static_cast<int>(rest);
        rest -= digit;
        fraction_digits.push_back(static_cast<char>('0' + digit));
        if (rest == 0) break;
    }
    // The next digit decides the rounding. For 2.96 with one decimal, "9" rounds to "10", the
    // leading carry moves into the whole part, and the result is "3.0".
    if (rest * 10 >= 5) {
        const std::size_t count = fraction_digits.size();
        round_up(fraction_digits);
        // A carry out of the first decimal goes into the whole part.
        if (fraction_digits.size() > count) {
            fraction_digits.erase(fraction_digits.begin());
            round_up(whole_digits);
        }
    }
    // This prevents a negative zero: -0.04 with one decimal prints "0.0".
    const bool shows_zero =
        whole_digits == "0" && fraction_digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !shows_zero) AppendCharToString(out, '-');
    HostStringCat(out, whole_digits.c_str());
    AppendCharToString(out, '.');
    HostStringCat(out, fraction_digits.c_str());
}

void DivideAtDecimal(unsigned char* whole, unsigned char* fraction) {
    PIResetString(fraction);
    const int length = terminate_pstring(whole);
    int mark = 0;
    // The last '.' or ',' becomes the mark, so "1,234.5" splits into "1,234" and "5", and
    // StringToNumber later skips the comma.
    for (int i = 1; i <= length; ++i)
        if (whole[i] == '.' || whole[i] == ',') mark = i;
    if (mark == 0) return;
    // The fraction receives the length - mark characters after the mark. The whole part is then
    // cut to the characters before the mark, and a zero is written over the mark.
    AppendString(fraction, whole, static_cast<int16>(mark + 1), static_cast<int16>(length - mark));
    whole[0] = static_cast<unsigned char>(mark - 1);
    whole[mark] = 0;
}

}  // namespace vov::velmora
