// The commands about time: waiting between the requests of a session.
#ifndef VELTHOST_TIMING_COMMANDS_H
#define VELTHOST_TIMING_COMMANDS_H

#include "command.h"

extern const CommandGroup TimingCommands;

#endif // VELTHOST_TIMING_COMMANDS_H
