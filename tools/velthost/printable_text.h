// Texts from users and devices shown safely in one message line: control characters and
// bytes above 127 escaped, and a long text cut with its length, so nothing huge is echoed.
#ifndef VELTHOST_PRINTABLE_TEXT_H
#define VELTHOST_PRINTABLE_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t MessageTextLimit = 120;

// "\x1b" for each byte below 32, 127 and above; beyond the limit the first bytes followed
// by "... (N bytes)".
std::string Printable(std::string_view text, std::size_t limit = MessageTextLimit);

#endif // VELTHOST_PRINTABLE_TEXT_H
