// Before a command drives patterns that toggle every line of port 1 many times: a warning,
// and where a person sits at a terminal, their word to go on.
#ifndef VELTHOST_DRIVE_WARNING_H
#define VELTHOST_DRIVE_WARNING_H

#include <string>

// Warns on standard error that what (e.g. "check-wiring") is about to toggle every line.
// When standard input and standard error are both terminals it asks to go on, and answers
// false for anything but "y" (the end of input too); elsewhere it answers true.
bool AgreeToTogglingLines(const std::string& what);

#endif // VELTHOST_DRIVE_WARNING_H
