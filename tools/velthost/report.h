// How velthost tells the user that something failed: one line on standard error, so that
// standard output keeps only results, with the device's own text for a device's code.
#ifndef VELTHOST_REPORT_H
#define VELTHOST_REPORT_H

#include "velt_device.h"

#include <string>

// "velthost: MESSAGE".
void ReportFailure(const std::string& message);

// "velthost: WHAT: error CODE: TEXT", TEXT being what the device says about the code;
// answers TEXT. A device tells the property of a failed request only the first time it is
// asked, so a caller that needs the text again takes this one instead of asking anew.
std::string ReportDeviceError(Velt::Device& device, const std::string& what, int code);

#endif // VELTHOST_REPORT_H
