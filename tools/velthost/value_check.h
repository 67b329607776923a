// The check of a typed value before set sends it: a text that the device's lenient
// conversion would read as another value never reaches the device.
#ifndef VELTHOST_VALUE_CHECK_H
#define VELTHOST_VALUE_CHECK_H

#include "velt_device.h"

#include <string>
#include <vector>

// Why a typed value is refused, and what velthost guesses was meant; both empty when the
// text may be sent.
struct ValueRefusal {
    std::string reason;
    std::string hint;
};

// A property with allowed values takes one of them, byte for byte. Otherwise an integer
// property takes an optional sign and decimal digits within 32 bits; a float property a
// decimal number, with an optional exponent, below 1e53 in magnitude (it reads back rounded
// to four decimals); a text property anything. No value is longer than the 1023 bytes the
// device can give back.
ValueRefusal CheckTypedValue(Velt::PropertyType type, const std::vector<std::string>& allowed, const std::string& name,
                             const std::string& typed);

#endif // VELTHOST_VALUE_CHECK_H
