// What velthost suggests after a failure where users most often get stuck: a device with
// no properties before a successful init, a misspelt property name, a refused value.
#ifndef VELTHOST_HINTS_H
#define VELTHOST_HINTS_H

#include "device_session.h"
#include "velt_device.h"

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

// What set says when a property reads back other than it was typed: a message, and a hint
// where velthost can guess what was meant; both empty when it reads back as typed.
struct ReadBackMismatch {
    std::string message;
    std::string hint;
};

// Numbers read back as typed when their values agree ("+5" and "007" as 5 and 7, "1.50"
// as 1.5); a text must read back byte for byte. Hexadecimal text gets its decimal form as
// the hint, for devices that read decimal numbers only.
ReadBackMismatch CompareReadBack(Velt::PropertyType type, const std::string& name, const std::string& typed,
                                 const std::string& readBack);

#endif // VELTHOST_HINTS_H
