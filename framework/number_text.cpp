// Locale-independent conversions between numbers and the texts of property values, on
// top of std::from_chars and std::to_chars.
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace Velt {

namespace {

bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

const char* SkipSpace(const char* text) noexcept
{
    while (IsSpace(*text))
        ++text;
    return text;
}

// Writes one of the texts a non-finite value prints as, like the C library does.
std::size_t FormatNonFinite(double value, char* buffer) noexcept
{
    const char* text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
    const std::size_t length = std::strlen(text);
    std::memcpy(buffer, text, length + 1);
    return length;
}

// The decimal order of magnitude of a mantissa of digits with an optional "." that is
// not zero: n when it lies in [10^(n-1), 10^n). Counts texts of any length without
// overflow.
std::int64_t MantissaOrder(const char* begin, const char* end) noexcept
{
    const char* p = begin;
    while (p != end && *p == '0')
        ++p;
    if (p != end && *p != '.') {
        std::int64_t integerDigits = 0;
        for (; p != end && IsDigit(*p); ++p)
            ++integerDigits;
        return integerDigits;
    }
    if (p != end)
        ++p; // the point
    std::int64_t leadingZeros = 0;
    for (; p != end && *p == '0'; ++p)
        ++leadingZeros;
    return -leadingZeros;
}

std::size_t Terminate(char* buffer, const std::to_chars_result& result) noexcept
{
    *result.ptr = '\0';
    return static_cast<std::size_t>(result.ptr - buffer);
}

} // namespace

std::int32_t TextToInt32(const char* text) noexcept
{
    const char* p = SkipSpace(text);
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Accumulate in 64 bits and stop growing once past the 32-bit range.
    constexpr std::int64_t beyond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2;
    std::int64_t magnitude = 0;
    for (; IsDigit(*p); ++p) {
        if (magnitude < beyond)
            magnitude = magnitude * 10 + (*p - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

double TextToDouble(const char* text) noexcept
{
    const char* p = SkipSpace(text);
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    // Find the longest prefix that reads as a decimal number; from_chars alone would also
    // take "inf", "nan" and hexadecimal forms, which are not numbers here.
    const char* const start = p;
    bool digits = false;
    while (IsDigit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        const char* afterPoint = p + 1;
        while (IsDigit(*afterPoint)) {
            ++afterPoint;
            digits = true;
        }
        if (digits)
            p = afterPoint;
    }
    if (!digits)
        return 0.0;
    const char* const mantissaEnd = p;
    // The exponent's value saturates far beyond any double's, enough to tell overflow
    // from underflow below.
    std::int64_t exponentValue = 0;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        const bool negativeExponent = *exponent == '-';
        if (*exponent == '-' || *exponent == '+')
            ++exponent;
        if (IsDigit(*exponent)) {
            for (; IsDigit(*exponent); ++exponent) {
                if (exponentValue < 1000000000)
                    exponentValue = exponentValue * 10 + (*exponent - '0');
            }
            if (negativeExponent)
                exponentValue = -exponentValue;
            p = exponent;
        }
    }

    double magnitude = 0.0;
    const std::from_chars_result result = std::from_chars(start, p, magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the double range on one side or the other: the order of magnitude of
        // mantissa and exponent together tells which, not the exponent's sign alone
        // ("0.000...1" underflows without an exponent, "1000...0e-10" overflows with a
        // negative one).
        const bool overflow = MantissaOrder(start, mantissaEnd) + exponentValue > 0;
        magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc{}) {
        magnitude = 0.0;
    }
    return negative ? -magnitude : magnitude;
}

std::int32_t TruncateToInt32(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::size_t FormatFixed(double value, int decimalPlaces, char* buffer) noexcept
{
    if (!std::isfinite(value))
        return FormatNonFinite(value, buffer);
    return Terminate(
        buffer, std::to_chars(buffer, buffer + NumberTextCapacity - 1, value, std::chars_format::fixed, decimalPlaces));
}

std::size_t FormatTwoSignificant(double value, char* buffer) noexcept
{
    if (!std::isfinite(value))
        return FormatNonFinite(value, buffer);
    return Terminate(buffer,
                     std::to_chars(buffer, buffer + NumberTextCapacity - 1, value, std::chars_format::general, 2));
}

} // namespace Velt
