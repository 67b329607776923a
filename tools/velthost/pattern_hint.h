// The hint for an opening that drives nothing: HolbrinNI6501 opens with its stored pattern,
// and one that holds no high line leaves every line low.
#ifndef VELTHOST_PATTERN_HINT_H
#define VELTHOST_PATTERN_HINT_H

#include <string>

class DeviceSession;

// When the session's device drives a USB-6501 and its eight line properties all read 0:
// that every line stays low, and to set "Value" first. Empty otherwise.
std::string EmptyPatternHint(DeviceSession& session);

#endif // VELTHOST_PATTERN_HINT_H
