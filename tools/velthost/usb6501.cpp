/*
 * Reads and writes port names, and words the advice given about a USB-6501 and its wiring. The
 * functions work only on the text, numbers and scan results passed in and call no device. Hints
 * that take a device name are empty for any other device, except StuckLinesAdvice, which then
 * gives general advice. Causes of failure are recognised by an NI-DAQmx error number within the
 * device's text.
 */
#include "usb6501.h"

#include "input.h"

#include <algorithm>
#include <cstdint>

// Accepts "port2" and "2" alike. "port12" and "3" are refused: one digit below DaqmxPortCount must
// remain once the prefix is gone.
std::optional<int> ParsePortName(std::string_view word)
{
    if (word.substr(0, 4) == "port")
        word.remove_prefix(4);
    // The size is tested first, since the word "port" alone leaves nothing to index.
    if (word.size() != 1 || word[0] < '0' || word[0] >= '0' + DaqmxPortCount)
        return std::nullopt;
    return word[0] - '0';
}

std::string PortName(int port) { return std::string(DaqmxDeviceName) + "/port" + std::to_string(port); }

// The n stays a letter in the text and stands for each line number: port 0 gives "P1.n to P0.n".
std::string LoopbackPins(int inputPort)
{
    return "P" + std::to_string(ModuleOutputPort) + ".n to P" + std::to_string(inputPort) + ".n";
}

bool DrivesUsb6501(const std::string& deviceName) { return deviceName == Usb6501DeviceName; }

std::string ValueBitsHint(const std::string& deviceName, const std::string& property, const std::string& readBack)
{
    if (!DrivesUsb6501(deviceName) || property != "Value")
        return "";
    const std::optional<long long> value = ParseDecimalInteger(readBack);
    // A text that is no integer gets no hint, nor does a value that fits in the eight lines.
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
    // The count picks the wording. From two lines on, high holds at least one ", ", so rfind finds
    // a place to put the "and": "0, 2, 5" becomes "0, 2 and 5".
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

// Missing hardware is dealt with first, because an init can only help once the device is back;
// whether init ran since the failure matters only after that. The last case is a failure with no
// init since.
std::string Usb6501RecoveryHint(const std::string& deviceName, bool initSinceFailure, bool hardwareGone)
{
    if (!DrivesUsb6501(deviceName))
        return "";
    // Following "init, then open" would open on an empty pattern: init starts from one.
    constexpr const char* Pattern = "init clears the pattern (\"Value\" reads 0): close then drives the lines low, "
                                    "and open drives them only after set Value";
    if (hardwareGone)
        return std::string("the ") + Usb6501ProductType +
               " cannot be reached (unplugged?): plug it in again, then init; " + Pattern;
    if (initSinceFailure)
        return "close drives the lines low; init cleared the pattern (\"Value\" reads 0): set Value again before open";
    return std::string("init alone opens a new task (no shutdown first: without a task it cannot drive the lines "
                       "low); ") +
           Pattern;
}

// Looks for the number anywhere in the text, so it depends on the device passing NI-DAQmx's error
// number on in its message.
bool SaysHardwareGone(const std::string& deviceText) { return deviceText.find("-201003") != std::string::npos; }

std::string PlugInAgainHint(const std::string& deviceName)
{
    if (!DrivesUsb6501(deviceName))
        return "";
    return std::string("the ") + Usb6501ProductType +
           " was unplugged after the session found it: plug it in again "
           "(the same USB port keeps its name " +
           DaqmxDeviceName + "), then init";
}

// The caller must already know that the port is reserved; this only tells the device's own task on
// the output port from a foreign task on another.
std::string ReservedPortHint(int port)
{
    if (port == ModuleOutputPort)
        return "port1 is the device's output port, held by its task while it is initialized: wire P1.n to P0.n "
               "for every n and read port0, which then shows what port1 drives";
    return PortName(port) +
           " is held by another task (another program, or NI MAX's test panel): end it, then read again";
}

// Without the error number in the text the cause is something else, and closing other programs
// would be the wrong advice.
std::string HeldOutputPortHint(const std::string& deviceName, const std::string& deviceText)
{
    if (!DrivesUsb6501(deviceName) || deviceText.find("-50103") == std::string::npos)
        return "";
    return PortName(ModuleOutputPort) +
           " is held by another task: another program that drives the USB-6501 (another velthost or host, or NI "
           "MAX's test panel of " +
           DaqmxDeviceName + "): close it, then try again";
}

std::string NoLoopbackHint(int inputPort)
{
    const std::string input = "P" + std::to_string(inputPort);
    return "no line of port" + std::to_string(inputPort) + " followed port1: is the loopback wired? Wire P1.n to " +
           input +
           ".n for every n from 0 to 7 (the pinout printed on the USB-6501 names each terminal), then "
           "run the check again";
}

// Looks for the name first and compares the product type afterwards. A device of another type
// under the expected name counts as found but carries a problem, so callers must look at problem
// as well as found. A USB-6501 under another name counts as not found, and the advice is to rename
// it.
Usb6501Presence FindUsb6501(const std::vector<DaqmxDevice>& devices)
{
    const std::string name = DaqmxDeviceName;
    const std::string product = Usb6501ProductType;
    if (devices.empty())
        return {false, "NI-DAQmx knows no device",
                "connect the " + product + ", name it " + name + " in NI MAX, and run the check again"};
    const auto named =
        std::find_if(devices.begin(), devices.end(), [&](const DaqmxDevice& device) { return device.name == name; });
    if (named != devices.end()) {
        if (named->productType == product)
            return {true, "", ""};
        return {true, named->name + " is a " + named->productType + ", not a " + product,
                "give the " + product + " the name " + name + " in NI MAX, and the " + named->productType + " another"};
    }
    return {false, "NI-DAQmx has no device named " + name,
            "rename the " + product + " to " + name + " in NI MAX (the module drives " + PortName(ModuleOutputPort) +
                "), then run the check again"};
}

// Never returns an empty text, unlike the other hints that take a device name: lines that may
// still be high call for action on any device.
std::string StuckLinesAdvice(const std::string& deviceName)
{
    if (!DrivesUsb6501(deviceName))
        return "the shutter may still be open: switch off or disconnect what " + deviceName + " drives";
    return std::string("the lines of port1 may still be high: switch off or disconnect what port1 drives (the "
                       "shutter controller); unplugging the ") +
           Usb6501ProductType +
           " does not make them low: plugged in again, it powers up with its lines high on "
           "their pull-ups";
}
