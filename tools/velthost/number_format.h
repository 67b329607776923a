// Numbers as velthost shows them, the same in every process locale: the shortest decimal
// that reads back as the same double, durations to the microsecond, hexadecimal digits.
#ifndef VELTHOST_NUMBER_FORMAT_H
#define VELTHOST_NUMBER_FORMAT_H

#include <string>

// The shortest text that reads back as the same double: 255, 0.5, 1e+30.
std::string FormatNumber(double value);

// A duration with three decimals: 0.052, 1000.000.
std::string FormatMilliseconds(double value);

// The number in hexadecimal, upper case, without a prefix or leading zeros: A5, 1F2E.
std::string UpperHex(unsigned value);

#endif // VELTHOST_NUMBER_FORMAT_H
