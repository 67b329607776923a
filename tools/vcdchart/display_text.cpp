/*
 * Copies a text, spelling each byte outside printable ASCII in hex.
 */
#include "display_text.h"

std::string Printable(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // A signed char would be negative above 127 and index hex out of bounds.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte >= 127) {
            result += "\\x";
            result += hex[byte >> 4];
            result += hex[byte & 15];
        } else {
            result += c;
        }
    }
    return result;
}
