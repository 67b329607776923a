// Locale-free helpers for the short texts the simulator reads and writes: trimming, splitting,
// case-insensitive comparison, whole numbers and quoting.
#ifndef NICAIU_ASCII_TEXT_H
#define NICAIU_ASCII_TEXT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nicaiu {

// Without leading and trailing spaces and tabs.
std::string_view Trim(std::string_view text);

// The pieces between separators; n separators give n + 1 pieces.
std::vector<std::string_view> Split(std::string_view text, char separator);

// ASCII letters compared without case, whatever the process locale.
bool EqualsIgnoringCase(std::string_view left, std::string_view right);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// The whole text as a decimal number: an optional sign (when allowed), then digits only.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, bool allowSign);

void AppendNumber(std::string& out, long long value);
// The decimal text of value alone.
std::string NumberText(long long value);
void AppendUnsigned(std::string& out, unsigned long long value);
// Shortest text that reads back as the same value.
void AppendDouble(std::string& out, double value);
// In double quotes, with quotes, backslashes and control characters escaped.
void AppendQuoted(std::string& out, std::string_view text);

// Copies text into a caller's buffer of size bytes, cut to size - 1 bytes and terminated;
// nothing when buffer is null or size is 0. Returns the bytes copied, the terminator aside.
std::size_t CopyToBuffer(std::string_view text, char* buffer, std::size_t size);

} // namespace nicaiu

#endif // NICAIU_ASCII_TEXT_H
