// Reads physical-channel texts such as "Dev1/port1/line0:7", "Dev1/port1" or a comma list of
// them, into the lines they name in the order the bytes of a write follow.
#ifndef NICAIU_CHANNEL_TEXT_H
#define NICAIU_CHANNEL_TEXT_H

#include "daqmx_api.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nicaiu {

struct ChannelText {
    DAQmxInt32 status = 0; // 0, or the driver's status for the first bad item
    // Lines as numbers across all devices: device * 24 + port * 8 + line.
    std::vector<std::uint16_t> lines;
    // For an error: the device as written (unknown device) or as known, and the rest of the
    // offending item ("port3/line0").
    std::string device;
    std::string channel;
};

// Device names compare without case. Spaces around list items are ignored.
ChannelText ParseChannelText(std::string_view text, const std::vector<std::string>& devices);

} // namespace nicaiu

#endif // NICAIU_CHANNEL_TEXT_H
