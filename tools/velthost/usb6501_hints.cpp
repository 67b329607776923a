/*
 * Words two hints about the output lines of a USB-6501: which lines an oversized Value drives, and
 * what the lines read before the first write. Both ask DrivesUsb6501 first and are empty for other
 * devices.
 */
#include "usb6501_hints.h"

#include "input.h"

#include <cstdint>
#include <optional>

bool DrivesUsb6501(const std::string& deviceName) { return deviceName == "HolbrinNI6501"; }

std::string ValueBitsHint(const std::string& deviceName, const std::string& property, const std::string& readBack)
{
    if (!DrivesUsb6501(deviceName) || property != "Value")
        return "";
    const std::optional<long long> value = ParseDecimalInteger(readBack);
    // The range check runs on the full number, before it is cut to its low byte; afterwards 770
    // would look like a plain 2.
    if (!value || (*value >= 0 && *value <= 255))
        return "";
    // Bit n drives line n; a negative number's low byte is that of its 32-bit form.
    const unsigned pattern = static_cast<std::uint32_t>(*value) & 0xFFu;
    std::string high;
    unsigned count = 0;
    for (unsigned line = 0; line < 8; ++line) {
        if ((pattern >> line & 1u) != 0) {
            high += (high.empty() ? "" : ", ") + std::to_string(line);
            ++count;
        }
    }
    std::string lines = "every line low";
    if (count == 8)
        lines = "every line high";
    else if (count == 1)
        lines = "line " + high + " high";
    else if (count > 1)
        lines = "lines " + high.replace(high.rfind(", "), 2, " and ") + " high";
    return deviceName + " keeps bits 8 and above of Value but drives only bits 0 to 7: " + readBack + " drives " +
           std::to_string(pattern) + " (" + lines + ") while the shutter is open";
}

std::string PowerUpHint(const std::string& deviceName)
{
    if (!DrivesUsb6501(deviceName))
        return "";
    return "a USB-6501 reads high from power-up until its first write";
}
