#include "failure_report.h"

#include "console_output.h"
#include "host_text.h"
#include "input.h"

namespace {

// What the device says about the code, or a note that it says nothing.
std::string DeviceErrorText(Velt::Device& device, int code)
{
    HostText text;
    if (!device.DescribeError(code, text.data()))
        return "(the device has no text for this code)";
    return text.str();
}

} // namespace

void ReportFailure(const std::string& message)
{
    // Results already printed go out first, so that a terminal or a file holding both
    // streams shows them in the order they happened.
    FlushResults();
    // One failure, one line: a device's or user's control characters stay escaped.
    const std::string line = "velthost: " + Printable(message, std::string::npos) + "\n";
    WriteMessage(line);
}

std::string ReportDeviceError(Velt::Device& device, const std::string& what, int code)
{
    std::string text = DeviceErrorText(device, code);
    ReportFailure(what + ": error " + std::to_string(code) + ": " + text);
    return text;
}
