// The commands that look at what the lines really do, through velthost's own input task:
// read a port, and check the wiring of port 1 to another port line by line.
#ifndef VELTHOST_PORT_COMMANDS_H
#define VELTHOST_PORT_COMMANDS_H

#include "command.h"

extern const CommandGroup PortCommands;

// The read command: the levels of the port its words name, through velthost's own input task;
// port1, the port the device drives, only with --release.
void ReadPort(DeviceSession& session, const Words& words, CommandResult& result);

// The check-wiring command on the input port wired to port 1: drives the patterns through the
// initialized, closed shutter, closes it, puts the pattern back and gives each line a verdict.
void RunWiringCheck(DeviceSession& session, const Words& words, int input, CommandResult& result);

#endif // VELTHOST_PORT_COMMANDS_H
