// The commands of a velthost session, and carrying out one command line against the
// device: results go to standard output, failures to standard error.
#ifndef VELTHOST_COMMANDS_H
#define VELTHOST_COMMANDS_H

#include "device_session.h"

#include <string_view>

enum class CommandOutcome {
    Done,
    Failed,  // reported already; the session goes on with the next command
    Quit,
};

// Splits the line into words and runs the command they name. A blank or comment line
// does nothing.
CommandOutcome RunCommandLine(DeviceSession& session, std::string_view line);

#endif // VELTHOST_COMMANDS_H
