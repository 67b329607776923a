// The commands that make requests of the device: init, shutdown, show, get, set, open,
// close, state and describe.
#ifndef VELTHOST_DEVICE_COMMANDS_H
#define VELTHOST_DEVICE_COMMANDS_H

#include "command.h"

extern const CommandGroup DeviceCommands;

#endif // VELTHOST_DEVICE_COMMANDS_H
