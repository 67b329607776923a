// What velthost tells of one device's hardware: HolbrinNI6501 drives the eight lines of a
// USB-6501's port 1. These hints appear for a device of that name alone.
#ifndef VELTHOST_USB6501_HINTS_H
#define VELTHOST_USB6501_HINTS_H

#include <string>

// Whether the session drives the device whose hardware these hints describe.
bool DrivesUsb6501(const std::string& deviceName);

// After "Value" read back a number with bits above 7: that those bits are kept but not
// driven, and which lines the number drives. Empty for other devices, properties or values.
std::string ValueBitsHint(const std::string& deviceName, const std::string& property, const std::string& readBack);

// Before the session's first write: what the lines read until then. Empty for other devices.
std::string PowerUpHint(const std::string& deviceName);

#endif // VELTHOST_USB6501_HINTS_H
