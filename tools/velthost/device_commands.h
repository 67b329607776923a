// The commands that make requests of the device: init, shutdown, show, get, set, send,
// open, close, state and describe.
#ifndef VELTHOST_DEVICE_COMMANDS_H
#define VELTHOST_DEVICE_COMMANDS_H

#include "command.h"

extern const CommandGroup DeviceCommands;

// The init command: initializes the device, with a hint when it fails (a device NI-DAQmx
// lacks is looked up in a scan).
void InitDevice(DeviceSession& session, const Words& words, CommandResult& result);

// The open and close commands: drives the shutter open or closed, notes what that left on the
// lines, and answers the state the shutter reports afterwards.
void SetShutterOpen(DeviceSession& session, const Words& words, CommandResult& result, bool open);

#endif // VELTHOST_DEVICE_COMMANDS_H
