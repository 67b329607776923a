// How velthost tells a failure: one escaped line "velthost: ..." on standard error after the
// results printed so far, and a device's failed request with the device's own text.
#ifndef VELTHOST_FAILURE_REPORT_H
#define VELTHOST_FAILURE_REPORT_H

#include "velt_device.h"

#include <string>

// "velthost: MESSAGE".
void ReportFailure(const std::string& message);

// "velthost: WHAT: error CODE: TEXT", TEXT being what the device says about the code;
// answers TEXT. A device tells the property of a failed request only the first time it is
// asked, so a caller that needs the text again takes this one instead of asking anew.
std::string ReportDeviceError(Velt::Device& device, const std::string& what, int code);

#endif // VELTHOST_FAILURE_REPORT_H
