// Conversions between numbers and text for property values, independent of the process
// locale: "." is always the decimal point and integers are always 32-bit.
#ifndef VELT_NUMBER_TEXT_H
#define VELT_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>

namespace Velt {

// Leading white space skipped, optional sign, decimal digits up to the first other
// character; no digits gives 0; beyond the 32-bit range gives the nearer limit.
std::int32_t TextToInt32(const char* text) noexcept;

// Leading white space skipped, optional sign, digits, optional "." fraction, optional
// exponent after e or E; reading stops at the first character that does not fit; no
// number gives 0.0. Magnitudes beyond the double range give an infinity, below it zero.
double TextToDouble(const char* text) noexcept;

// Truncates toward zero into the 32-bit range: beyond it saturates at the nearer limit,
// NaN gives 0.
std::int32_t TruncateToInt32(double value) noexcept;

// Room for every text the formatters below produce, terminating zero included: the
// fixed-point text of the largest double with a few decimals stays well below it. Integers
// are written by FixedText::Number.
constexpr std::size_t NumberTextCapacity = 400;

// Each writes a zero-terminated text into buffer (NumberTextCapacity bytes) and returns
// its length.
std::size_t FormatFixed(double value, int decimalPlaces, char* buffer) noexcept; // "%.Nf"
std::size_t FormatTwoSignificant(double value, char* buffer) noexcept;           // "%.2g"

} // namespace Velt

#endif // VELT_NUMBER_TEXT_H
