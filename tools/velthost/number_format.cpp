/*
 * Formats numbers through std::to_chars, which ignores the locale and writes no terminator, so
 * each string is cut at the end pointer it returns.
 */
#include "number_format.h"

#include <charconv>

std::string FormatNumber(double value)
{
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string FormatMilliseconds(double value)
{
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    return std::string(text, result.ptr);
}

std::string UpperHex(unsigned value)
{
    char text[16];
    const std::to_chars_result hex = std::to_chars(text, text + sizeof text, value, 16);
    std::string digits(text, hex.ptr);
    // to_chars writes hexadecimal letters in lower case: 7982 arrives as 1f2e and leaves as 1F2E.
    for (char& c : digits)
        c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    return digits;
}
