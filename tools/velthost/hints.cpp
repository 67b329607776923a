#include "hints.h"

#include "host_text.h"
#include "input.h"
#include "port_input.h"
#include "properties.h"
#include "scan.h"
#include "text_output.h"
#include "usb6501_hints.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

std::string Folded(const std::string& text)
{
    std::string folded;
    for (const char c : text) {
        // ASCII letters only, whatever the process locale says a letter is.
        if (c >= 'A' && c <= 'Z')
            folded += static_cast<char>(c - 'A' + 'a');
        else if (c != ' ' && c != '_' && c != '-')
            folded += c;
    }
    return folded;
}

} // namespace

std::size_t EditDistance(const std::string& a, const std::string& b)
{
    // Three rows of the table: two before the current one, for the swap.
    std::vector<std::size_t> twoAbove(b.size() + 1);
    std::vector<std::size_t> above(b.size() + 1);
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        twoAbove.swap(above);
        above.swap(row);
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            row[j] = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], twoAbove[j - 2] + 1);
        }
    }
    return row[b.size()];
}

std::vector<std::string> NearestWords(const std::vector<std::string>& candidates, const std::string& word)
{
    // Long inputs are no misspelling of a name; comparing them would only cost time.
    constexpr std::size_t LongestCompared = 256;
    if (word.size() > LongestCompared)
        return {};
    const std::string wanted = Folded(word);
    // A slip of one byte in four, at least one.
    const std::size_t allowed = std::max<std::size_t>(1, wanted.size() / 4);
    std::vector<std::pair<std::size_t, std::string>> close;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(wanted, Folded(candidate));
        if (distance <= allowed)
            close.emplace_back(distance, candidate);
    }
    std::stable_sort(close.begin(), close.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    // A name that differs in letter case or blanks alone is surely the one meant.
    const bool exact = !close.empty() && close[0].first == 0;
    for (std::size_t i = 0; i < close.size() && i < 3 && (!exact || close[i].first == 0); ++i)
        names.push_back(close[i].second);
    return names;
}

std::string DidYouMean(const std::vector<std::string>& candidates, const std::string& word)
{
    const std::vector<std::string> names = NearestWords(candidates, word);
    if (names.empty())
        return "";
    std::string hint = "did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            hint += i + 1 == names.size() ? " or " : ", ";
        hint += QuoteWord(names[i]);
    }
    return hint + "?";
}

std::string NoPropertiesHint(const std::string& deviceName, bool initFailed)
{
    if (initFailed)
        return deviceName + " has no properties until init succeeds; init's error says why it failed";
    return deviceName + " has no properties before init; run init first";
}

std::string NotInitializedHint(const std::string& deviceName, DeviceSession::Phase phase)
{
    switch (phase) {
    case DeviceSession::Phase::NotInitialized:
        return deviceName + " is not initialized; run init first";
    case DeviceSession::Phase::InitFailed:
        return "init of " + deviceName + " failed; run init first, once the driver's message says why it failed";
    case DeviceSession::Phase::ShutDown:
        return deviceName + " was shut down; run init first";
    case DeviceSession::Phase::Initialized:
        break;
    }
    return "";
}

std::string UnknownNameHint(Velt::Device& device, const std::string& name)
{
    std::vector<std::string> names;
    const unsigned count = device.GetPropertyCount();
    for (unsigned index = 0; index < count; ++index) {
        HostText candidate;
        if (device.GetPropertyNameAt(index, candidate.data()))
            names.push_back(candidate.str());
    }
    return DidYouMean(names, name);
}

std::string RefusedValueHint(Velt::Device& device, const std::string& name)
{
    const PropertyRow row = AcceptedValuesOf(device, name);
    if (!row.allowed.empty())
        return QuoteWord(name) + " takes one of: " + AcceptedText(row);
    if (row.lowerLimit && row.upperLimit)
        return QuoteWord(name) + " takes values from " + AcceptedText(row);
    return "";
}

std::string RecoveryHint(const std::string& deviceName, bool initSinceFailure)
{
    constexpr const char* Drive = "open or close drives the lines again";
    if (initSinceFailure)
        return Drive;
    if (DrivesUsb6501(deviceName))
        return std::string("init alone opens a new task (no shutdown first: without a task it cannot drive the "
                           "lines low); then ") +
               Drive;
    return std::string("init alone may recover the device (no shutdown first); then ") + Drive;
}

std::string SingleQuoteHint(const std::vector<std::string>& words)
{
    std::string line;
    bool quoted = false;
    for (const std::string& word : words) {
        std::string doubled = word;
        for (char& c : doubled) {
            if (c == '\'') {
                c = '"';
                quoted = true;
            }
        }
        line += (line.empty() ? "" : " ") + doubled;
    }
    if (!quoted)
        return "";
    return "velthost quotes with double quotes only: " + Printable(line);
}

std::string MissingDeviceHint(const std::string& deviceText)
{
    constexpr std::string_view Specified = "Device Specified: ";
    const std::size_t at = deviceText.find(Specified);
    if (deviceText.find("-200220") == std::string::npos || at == std::string::npos)
        return "";
    const std::size_t start = at + Specified.size();
    const std::string wanted = deviceText.substr(start, deviceText.find_first_of(";\n ", start) - start);
    std::vector<DaqmxDevice> devices;
    std::string failure;
    if (!ScanDaqmxDevices(devices, failure))
        return "";
    if (devices.empty())
        return "NI-DAQmx has no device at all; this device drives " + wanted + ": connect it, and name it " + wanted +
               " in NI MAX";
    std::string present;
    for (const DaqmxDevice& device : devices)
        present += (present.empty() ? "" : ", ") + device.name + " (" + device.productType + ")";
    return "NI-DAQmx has " + present + "; this device drives " + wanted + ": rename it to " + wanted + " in NI MAX";
}

std::string ReservedPortHint(int port)
{
    if (port == ModuleOutputPort)
        return "port1 is the device's output port, held by its task while it is initialized: wire P1.n to P0.n "
               "for every n and read port0, which then shows what port1 drives";
    return PortName(port) +
           " is held by another task (another program, or NI MAX's test panel): end it, then read again";
}

std::string CloseBeforeCheckHint()
{
    return "close first: the check drives the lines itself, and leaves the shutter closed";
}

std::string NoLoopbackHint(int inputPort)
{
    const std::string input = "P" + std::to_string(inputPort);
    return "no line of port" + std::to_string(inputPort) + " followed port1: is the loopback wired? Wire P1.n to " +
           input +
           ".n for every n from 0 to 7 (the pinout printed on the USB-6501 names each terminal), then "
           "run the check again";
}
