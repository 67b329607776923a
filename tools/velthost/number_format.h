// Numbers to text and back for velthost's output and arguments, the same under every
// process locale: '.' is always the decimal point and no digits are ever grouped.
#ifndef VELTHOST_NUMBER_FORMAT_H
#define VELTHOST_NUMBER_FORMAT_H

#include <optional>
#include <string>
#include <string_view>

// The shortest text that reads back as the same double: 255, 0.5, 1e+30.
std::string FormatNumber(double value);

// A duration with three decimals: 0.052, 1000.000.
std::string FormatMilliseconds(double value);

// A whole decimal number, optionally negative, with nothing around it; nothing otherwise.
std::optional<int> ParseInteger(std::string_view text);

// A whole number as written in decimal ("+5", "007", "-12"), or in hexadecimal after 0x
// ("0xFF"); nothing for any other text or beyond 64 bits.
std::optional<long long> ParseDecimalInteger(std::string_view text);
std::optional<long long> ParseHexadecimalInteger(std::string_view text);

// A decimal number in full ("+1.50", "2e3"); nothing otherwise.
std::optional<double> ParseDecimalNumber(std::string_view text);

#endif // VELTHOST_NUMBER_FORMAT_H
