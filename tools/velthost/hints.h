// What velthost suggests after a failed command, whatever the device: a name or value it
// does not take, init first, how to drive the lines again, quotes, a device NI-DAQmx lacks.
#ifndef VELTHOST_HINTS_H
#define VELTHOST_HINTS_H

#include "results.h"
#include "session.h"
#include "velt_device.h"

#include <string>
#include <vector>

// The hint for a device without properties: after a failed init, before any init.
std::string NoPropertiesHint(const std::string& deviceName, bool initFailed);

// "run init first" in words that fit where the device is, or empty once it is initialized.
std::string NotInitializedHint(const std::string& deviceName, DeviceSession::Phase phase);

// "did you mean Value?" for a name the device does not have, or empty.
std::string UnknownNameHint(Velt::Device& device, const std::string& name);

// "Value takes ..." with the allowed values or limits, or empty when it has neither.
std::string RefusedValueHint(Velt::Device& device, const std::string& name);

// After a write failed and left the lines' levels unknown: how to drive them again, in words
// that hold for any device.
std::string RecoveryHint(bool initSinceFailure);

// For a failed command typed with single quotes: the same command with double quotes, the
// only quotes velthost reads; empty when the words hold no single quote.
std::string SingleQuoteHint(const std::vector<std::string>& words);

// The NI-DAQmx device an init failed for want of, as the device's text names it (the driver's
// status -200220 and "Device Specified: NAME"); empty for other failures.
std::string MissingDeviceName(const std::string& deviceText);

// After an init failed for want of a device: the devices NI-DAQmx has (as the caller's scan
// found them) and what to rename; empty for other failures.
std::string MissingDeviceHint(const std::string& deviceText, const std::vector<DaqmxDevice>& devices);

// The wiring check refused an open shutter: it drives the lines itself.
std::string CloseBeforeCheckHint();

#endif // VELTHOST_HINTS_H
