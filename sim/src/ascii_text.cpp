/*
 * Reads and writes short texts byte by byte without asking the C locale, so a text gives the same
 * result whatever locale the process has set. The reading half works on views: Trim and Split
 * return pieces of the caller's own characters, which must outlive them, and ParseWholeNumber
 * answers bad text with an empty optional. The writing half appends to a string the caller passes
 * in, so a line can be built by a chain of calls.
 */
#include "ascii_text.h"

#include <charconv>
#include <cmath>

namespace nicaiu {
namespace {

// Bytes outside A to Z, those of UTF-8 letters included, pass unchanged; std::tolower would follow
// the locale and is undefined for most negative char values.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto at = text.find(separator);
        // For the last piece at is npos, and substr then takes all that is left, so the push comes
        // before the test. An empty text gives one empty piece; "a,,b" gives "a", "" and "b".
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

bool EqualsIgnoringCase(std::string_view left, std::string_view right)
{
    return left.size() == right.size() && StartsWithIgnoringCase(left, right);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    return true;
}

std::optional<std::int64_t> ParseWholeNumber(std::string_view text, bool allowSign)
{
    bool negative = false;
    // Takes one sign at most: "-+5" leaves "+5", which fails the digit test, and a lone "-" leaves
    // an empty text, refused below.
    if (allowSign && !text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Up to 18 digits always fit; longer texts are out of every range we accept anyway.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

void AppendNumber(std::string& out, long long value)
{
    // A 64-bit value takes at most 20 characters, sign included, so to_chars cannot run out of
    // room and its error code needs no check.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

std::string NumberText(long long value)
{
    std::string text;
    AppendNumber(text, value);
    return text;
}

void AppendUnsigned(std::string& out, unsigned long long value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendDouble(std::string& out, double value)
{
    // Handled apart because the library's own text for a NaN may carry a sign or a suffix.
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendQuoted(std::string& out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative, pass for a control
        // character and index outside hex.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

std::size_t CopyToBuffer(std::string_view text, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return 0;
    // One byte is kept for the terminator: "abcdef" into 4 bytes gives "abc" and returns 3.
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    text.copy(buffer, length);
    buffer[length] = '\0';
    return length;
}

} // namespace nicaiu
