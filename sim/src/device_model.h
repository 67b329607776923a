// What the simulator models: USB-6501 devices of 3 ports with 8 digital lines each, their
// product type and serial numbers, and the statuses the driver returns.
#ifndef NICAIU_DEVICE_MODEL_H
#define NICAIU_DEVICE_MODEL_H

#include "daqmx_api.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nicaiu {

constexpr int kPortsPerDevice = 3;
constexpr int kLinesPerPort = 8;
constexpr int kLinesPerDevice = kPortsPerDevice * kLinesPerPort;
// Device names a setting may list; keeps line numbers small and the VCD readable.
constexpr std::size_t kMaxDevices = 8;
// What DAQmxGetDevProductType answers for every device.
constexpr const char* kProductType = "USB-6501";
// The state of a line: what a meter on it reads and what sets that level. The values are the
// control interface's NICAIU_SIM_LINE_... numbers.
constexpr std::uint8_t kLevelLow = 0;  // driven low, directly or over a wire, or wired to ground
constexpr std::uint8_t kLevelHigh = 1; // driven high, directly or over a wire
// Nothing drives the line: its pull-up makes it read high (the value change dump shows z). So
// are the lines of a device from power-up until a task writes them.
constexpr std::uint8_t kLevelPulledUp = 2;
// A line of a device that is unplugged: neither low nor high (the control interface reads it
// as 0, the value change dump shows it as x).
constexpr std::uint8_t kLevelGone = 3;
// What a read of a line in that state gives.
constexpr DAQmxUInt8 ReadsHigh(std::uint8_t level) { return level == kLevelHigh || level == kLevelPulledUp; }

// The serial number of the device of that name: the same on every run and for every spelling
// of the name in upper or lower case.
DAQmxUInt32 SerialNumberOf(std::string_view device);

namespace status {
constexpr DAQmxInt32 kResourceReserved = -50103;
constexpr DAQmxInt32 kReadBufferTooSmall = -200229;
constexpr DAQmxInt32 kNoOutputChannels = -200459;
constexpr DAQmxInt32 kNoInputChannels = -200460;
constexpr DAQmxInt32 kMixedChannelTypes = -200559;
constexpr DAQmxInt32 kInvalidValue = -200077;
constexpr DAQmxInt32 kInvalidTask = -200088;
constexpr DAQmxInt32 kDuplicateTaskName = -200089;
constexpr DAQmxInt32 kPhysicalChannelMissing = -200170;
constexpr DAQmxInt32 kDeviceInvalid = -200220;
constexpr DAQmxInt32 kBufferTooSmall = -200228;
constexpr DAQmxInt32 kNoChannelsInTask = -200478;
constexpr DAQmxInt32 kTaskRunning = -200479;
constexpr DAQmxInt32 kChannelAlreadyInTask = -200489;
constexpr DAQmxInt32 kInvalidLineValue = -200562;
constexpr DAQmxInt32 kNullPointer = -200604;
constexpr DAQmxInt32 kWriteNotRunning = -200846;
constexpr DAQmxInt32 kDeviceCannotBeAccessed = -201003;
} // namespace status

} // namespace nicaiu

#endif // NICAIU_DEVICE_MODEL_H
