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

std::optional<int> ParseInteger(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    return value;
}

namespace {

// The text without one leading sign, and whether that sign was a minus. from_chars takes
// no '+', and its hexadecimal form no "0x" and no sign at all.
std::string_view Unsigned(std::string_view text, bool& negative)
{
    negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    return text;
}

template <typename T, typename... Format>
std::optional<T> ParseWhole(std::string_view text, Format... format)
{
    T value{};
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value, format...);
    // A second sign ("+-5") is no number.
    if (text.empty() || text[0] == '-' || text[0] == '+' || result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    return value;
}

std::optional<long long> Signed(std::optional<long long> magnitude, bool negative)
{
    if (!magnitude)
        return std::nullopt;
    return negative ? -*magnitude : *magnitude;
}

} // namespace

std::optional<long long> ParseDecimalInteger(std::string_view text)
{
    bool negative = false;
    const std::string_view digits = Unsigned(text, negative);
    return Signed(ParseWhole<long long>(digits, 10), negative);
}

std::optional<long long> ParseHexadecimalInteger(std::string_view text)
{
    bool negative = false;
    std::string_view digits = Unsigned(text, negative);
    if (digits.size() < 3 || digits[0] != '0' || (digits[1] != 'x' && digits[1] != 'X'))
        return std::nullopt;
    digits.remove_prefix(2);
    return Signed(ParseWhole<long long>(digits, 16), negative);
}

std::optional<double> ParseDecimalNumber(std::string_view text)
{
    bool negative = false;
    const std::string_view digits = Unsigned(text, negative);
    const std::optional<double> magnitude = ParseWhole<double>(digits, std::chars_format::general);
    if (!magnitude)
        return std::nullopt;
    return negative ? -*magnitude : *magnitude;
}
