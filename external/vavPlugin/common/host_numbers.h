#pragma once
// Numbers to and from length-prefixed strings (see host_strings.h), as
// host plug-ins read and show the values of their fields.
//
//   int32 n;
//   StringToNumber(field, &n);      // 0 no digits, 1 positive, 2 negative
//   DoubleToString(0.125, text, 2); // "0.13"

#include "host_interface.h"

namespace vov::velmora {

// base raised to exponent (0 and above; a negative exponent gives 1), held
// within the range of int32.
int32 power(int32 base, int16 exponent);

// Skips leading spaces, takes one "-" after them as the sign and the digits
// of the rest, ignoring every other character. Answers 0 without digits
// (value 0), 1 for a positive and 2 for a negative number; more than 9
// digits give 2147483647 with the sign.
int16 StringToNumber(const unsigned char* s, int32* value);

// Splits s at its last "." or "," and reads the whole part as
// StringToNumber does and the digits after the mark as its fraction.
// Answers as StringToNumber, and 1 or 2 when only the fraction has digits.
int16 StringToDouble(const unsigned char* s, double* value);

// The whole part, a "." and between one and `decimals` decimals, fewer
// when the rest of the fraction is exactly zero; the last decimal is
// rounded up when the digit after it is 5 or more.
void DoubleToString(double value, unsigned char* out, int16 decimals);

// Moves what follows the last "." or "," of whole into fraction and cuts
// whole before the mark; without a mark fraction is empty.
void DivideAtDecimal(unsigned char* whole, unsigned char* fraction);

}  // namespace vov::velmora
