/*
 * Turns a failure into one line of advice. Each function builds its text from what the caller
 * passes and keeps nothing between calls; UnknownNameHint and RefusedValueHint also ask the live
 * device, for its names or its accepted values. Where a case calls for no advice the result is an
 * empty string. MissingDeviceHint relies on MissingDeviceName to decide whether the failure is of
 * its kind.
 */
#include "hints.h"

#include "host_text.h"
#include "input.h"
#include "nearest_words.h"
#include "properties.h"
#include "text_output.h"

#include <string_view>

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
        // A fresh zero-filled buffer for each name, so nothing of a longer earlier name can remain
        // behind a shorter one. A name the device fails to give is skipped and the others still
        // count.
        HostText candidate;
        if (device.GetPropertyNameAt(index, candidate.data()))
            names.push_back(candidate.str());
    }
    return DidYouMean(names, name);
}

std::string RefusedValueHint(Velt::Device& device, const std::string& name)
{
    const PropertyRow row = AcceptedValuesOf(device, name);
    // A list of allowed values wins over limits. One limit without the other gives no hint, since
    // the sentence needs both ends of the range.
    if (!row.allowed.empty())
        return QuoteWord(name) + " takes one of: " + AcceptedText(row);
    if (row.lowerLimit && row.upperLimit)
        return QuoteWord(name) + " takes values from " + AcceptedText(row);
    return "";
}

std::string RecoveryHint(bool initSinceFailure)
{
    constexpr const char* Drive = "open or close drives the lines again";
    if (initSinceFailure)
        return Drive;
    return std::string("init alone may recover the device (no shutdown first); then ") + Drive;
}

std::string SingleQuoteHint(const std::vector<std::string>& words)
{
    std::string line;
    bool quoted = false;
    // The words are joined raw, not through QuoteWord, because a single-quoted phrase was split at
    // its blanks: set 'Exposure Time' 5 arrives as four words and comes back as set "Exposure
    // Time" 5.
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

std::string MissingDeviceName(const std::string& deviceText)
{
    constexpr std::string_view Specified = "Device Specified: ";
    const std::size_t at = deviceText.find(Specified);
    if (deviceText.find("-200220") == std::string::npos || at == std::string::npos)
        return "";
    const std::size_t start = at + Specified.size();
    // The name ends at a semicolon, line break or blank, so "Device Specified: Dev1; ..." gives
    // Dev1. With none of these after it the count is huge, and substr stops at the end of the
    // text.
    return deviceText.substr(start, deviceText.find_first_of(";\n ", start) - start);
}

std::string MissingDeviceHint(const std::string& deviceText, const std::vector<DaqmxDevice>& devices)
{
    const std::string wanted = MissingDeviceName(deviceText);
    if (wanted.empty())
        return "";
    if (devices.empty())
        return "NI-DAQmx has no device at all; this device drives " + wanted + ": connect it, and name it " + wanted +
               " in NI MAX";
    std::string present;
    for (const DaqmxDevice& device : devices)
        present += (present.empty() ? "" : ", ") + device.name + " (" + device.productType + ")";
    return "NI-DAQmx has " + present + "; this device drives " + wanted + ": rename it to " + wanted + " in NI MAX";
}

std::string CloseBeforeCheckHint()
{
    return "close first: the check drives the lines itself, and leaves the shutter closed";
}
