// What velthost suggests after a failed command: the nearest names to a mistyped one, and
// the hint for each kind of failure it can explain.
#ifndef VELTHOST_HINTS_H
#define VELTHOST_HINTS_H

#include "session.h"
#include "velt_device.h"

#include <cstddef>
#include <string>
#include <vector>

// Edits that turn one text into the other: inserting, deleting or replacing a byte, or
// swapping two neighbouring bytes ("vaule" is one edit from "value").
std::size_t EditDistance(const std::string& a, const std::string& b);

// Up to three of the candidates closest to the word (letter case, blanks and small typing
// slips aside), nearest first; none when nothing is close.
std::vector<std::string> NearestWords(const std::vector<std::string>& candidates, const std::string& word);

// "did you mean Value?" with the nearest candidates, or empty when none is close.
std::string DidYouMean(const std::vector<std::string>& candidates, const std::string& word);

// The hint for a device without properties: after a failed init, before any init.
std::string NoPropertiesHint(const std::string& deviceName, bool initFailed);

// "run init first" in words that fit where the device is, or empty once it is initialized.
std::string NotInitializedHint(const std::string& deviceName, DeviceSession::Phase phase);

// "did you mean Value?" for a name the device does not have, or empty.
std::string UnknownNameHint(Velt::Device& device, const std::string& name);

// "Value takes ..." with the allowed values or limits, or empty when it has neither.
std::string RefusedValueHint(Velt::Device& device, const std::string& name);

// After a write failed and left the lines' levels unknown: how to drive them again.
std::string RecoveryHint(const std::string& deviceName, bool initSinceFailure);

// For a failed command typed with single quotes: the same command with double quotes, the
// only quotes velthost reads; empty when the words hold no single quote.
std::string SingleQuoteHint(const std::vector<std::string>& words);

// After an init failed for want of a device ("-200220" and "Device Specified: Dev1" in the
// device's text): the devices NI-DAQmx has and what to rename; empty for other failures.
std::string MissingDeviceHint(const std::string& deviceText);

// After a read of a port that another task holds (-50103): port 1 while the device is
// initialized is read through a loopback to another port instead.
std::string ReservedPortHint(int port);

// The wiring check refused an open shutter: it drives the lines itself.
std::string CloseBeforeCheckHint();

// No input line followed port 1: how to wire the loopback the check needs.
std::string NoLoopbackHint(int inputPort);

#endif // VELTHOST_HINTS_H
