// Reading a port of the NI-DAQmx device once, through an input task of velthost's own on the
// driver loaded as the module loads it; never through the module.
#ifndef VELTHOST_PORT_INPUT_H
#define VELTHOST_PORT_INPUT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The device the module drives; its port 1 is the module's output port.
constexpr const char* DaqmxDeviceName = "Dev1";
constexpr int ModuleOutputPort = 1;
constexpr int DaqmxPortCount = 3;

// The NI-DAQmx status for lines that another task holds.
constexpr int ResourceReservedStatus = -50103;

// "port0" or "0" as a port number of the device, or nothing.
std::optional<int> ParsePortName(std::string_view word);

// "Dev1/port0".
std::string PortName(int port);

struct PortRead {
    bool ok = false;
    std::uint8_t levels = 0; // bit n: the level of line n
    int status = 0;          // the driver's status of the call that failed; 0 without a driver
    std::string failure;     // why the read failed: what was called and the driver's text
};

// Creates a task with one input channel for the port's eight lines, reads them once and
// clears the task, whatever happened, so that no line stays held after the read.
PortRead ReadDaqmxPort(int port);

#endif // VELTHOST_PORT_INPUT_H
