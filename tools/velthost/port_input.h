// Reading a port of the NI-DAQmx device once, through an input task of velthost's own on the
// driver loaded as the module loads it; never through the module.
#ifndef VELTHOST_PORT_INPUT_H
#define VELTHOST_PORT_INPUT_H

#include <cstdint>
#include <string>

// The NI-DAQmx status for lines that another task holds.
constexpr int ResourceReservedStatus = -50103;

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
