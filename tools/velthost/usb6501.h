// What velthost knows of the hardware that the HolbrinNI6501 device drives: NI-DAQmx's Dev1, a
// USB-6501, its three ports, port 1's eight lines with their pull-ups, and every hint about them.
#ifndef VELTHOST_USB6501_H
#define VELTHOST_USB6501_H

#include "results.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The module's device that drives a USB-6501.
constexpr const char* Usb6501DeviceName = "HolbrinNI6501";
// The NI-DAQmx device it drives and that device's product type.
constexpr const char* DaqmxDeviceName = "Dev1";
constexpr const char* Usb6501ProductType = "USB-6501";
// The device drives port 1; a USB-6501 has ports 0 to 2 of eight lines each.
constexpr int ModuleOutputPort = 1;
constexpr int DaqmxPortCount = 3;

// "port0" or "0" as a port number of the device, or nothing.
std::optional<int> ParsePortName(std::string_view word);

// "Dev1/port0".
std::string PortName(int port);

// "P1.n to P0.n": the terminals, as printed on a USB-6501, that a loopback to the port joins.
std::string LoopbackPins(int inputPort);

// Whether the session drives the device whose hardware these hints describe.
bool DrivesUsb6501(const std::string& deviceName);

// After "Value" read back a number with bits above 7: that those bits are kept but not
// driven, and which lines the number drives. Empty for other devices, properties or values.
std::string ValueBitsHint(const std::string& deviceName, const std::string& property, const std::string& readBack);

// Before the session's first write: what the lines read until then. Empty for other devices.
std::string PowerUpHint(const std::string& deviceName);

// After a write left the lines of a USB-6501 unknown: how to drive them again, with what
// init does to the pattern (it starts from an empty one), and for hardware that is gone, to
// plug it in first. Empty for other devices.
std::string Usb6501RecoveryHint(const std::string& deviceName, bool initSinceFailure, bool hardwareGone);

// Whether the device's text for a failed write says the hardware is gone (NI-DAQmx's -201003,
// "Device cannot be accessed": unplugged, or its USB link lost).
bool SaysHardwareGone(const std::string& deviceText);

// After an init that found no device where a write had found the hardware gone: to plug it in
// again. Empty for other devices.
std::string PlugInAgainHint(const std::string& deviceName);

// After a read of a port that another task holds: port 1 while the device is initialized is
// read through a loopback to another port instead.
std::string ReservedPortHint(int port);

// For an init of the device that NI-DAQmx refused with -50103 (the resource is reserved):
// what holds port 1 and what to close; empty for any other failure.
std::string HeldOutputPortHint(const std::string& deviceName, const std::string& deviceText);

// No input line followed port 1: how to wire the loopback the wiring check needs.
std::string NoLoopbackHint(int inputPort);

// Whether a scan's devices hold the USB-6501 named Dev1 that the module drives: found when
// NI-DAQmx has a Dev1, and a problem with what to do when it has none or Dev1 is another kind.
struct Usb6501Presence {
    bool found = false;
    std::string problem; // empty when Dev1 is a USB-6501
    std::string advice;
};
Usb6501Presence FindUsb6501(const std::vector<DaqmxDevice>& devices);

// When the lines could not be driven low: what to do so that nothing they drive stays on.
std::string StuckLinesAdvice(const std::string& deviceName);

#endif // VELTHOST_USB6501_H
