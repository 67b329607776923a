/*
 * Makes bytes printable by writing those outside printable ASCII as \x and two hex digits, and
 * marks text cut at the limit with its full size.
 */
#include "escape_text.h"

std::string EscapeText(std::string_view text, std::size_t limit)
{
    static const char hex[] = "0123456789abcdef";
    const bool cut = text.size() > limit;
    const std::string_view shown = cut ? text.substr(0, limit) : text;
    std::string result;
    result.reserve(shown.size() + (cut ? 24 : 0));
    for (const char c : shown) {
        // A plain char may be negative, which would spoil the comparisons and the index into hex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte >= 127) {
            result += "\\x";
            result += hex[byte >> 4];
            result += hex[byte & 15];
        } else {
            result += c;
        }
    }
    if (cut)
        result += "... (" + std::to_string(text.size()) + " bytes)";
    return result;
}
