#include "report.h"

#include "host_text.h"

#include <cstdio>

void ReportFailure(const std::string& message)
{
    // Results already printed go out first, so that a terminal or a file holding both
    // streams shows them in the order they happened.
    std::fflush(stdout);
    std::fprintf(stderr, "velthost: %s\n", message.c_str());
    std::fflush(stderr);
}

std::string DeviceErrorText(Velt::Device& device, int code)
{
    HostText text;
    if (!device.DescribeError(code, text.data()))
        return "(the device has no text for this code)";
    return text.str();
}

void ReportDeviceError(Velt::Device& device, const std::string& what, int code)
{
    ReportFailure(what + ": error " + std::to_string(code) + ": " + DeviceErrorText(device, code));
}
