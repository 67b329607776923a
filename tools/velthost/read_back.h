// What set makes of a value read back after a write: whether the device took the text as it
// was typed, and if not, the message and the hint to show.
#ifndef VELTHOST_READ_BACK_H
#define VELTHOST_READ_BACK_H

#include "velt_device.h"

#include <string>

// What set says when a property reads back other than it was typed: a message, and a hint
// where velthost can guess what was meant; both empty when it reads back as typed.
struct ReadBackMismatch {
    std::string message;
    std::string hint;
};

// Numbers read back as typed when their values agree ("+5" and "007" as 5 and 7, "1.50"
// as 1.5; a float to the four decimals a float property keeps, so "2.718281" as 2.7183);
// a text must read back byte for byte. Hexadecimal text gets its decimal form as
// the hint, for devices that read decimal numbers only.
ReadBackMismatch CompareReadBack(Velt::PropertyType type, const std::string& name, const std::string& typed,
                                 const std::string& readBack);

#endif // VELTHOST_READ_BACK_H
