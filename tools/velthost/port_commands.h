// The commands that look at what the lines really do, through velthost's own input task:
// read a port, and check the wiring of port 1 to another port line by line.
#ifndef VELTHOST_PORT_COMMANDS_H
#define VELTHOST_PORT_COMMANDS_H

#include "command.h"

extern const CommandGroup PortCommands;

#endif // VELTHOST_PORT_COMMANDS_H
