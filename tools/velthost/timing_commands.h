// The commands about time: waiting between the requests of a session, and a train of
// shutter pulses with the widths and periods it achieved.
#ifndef VELTHOST_TIMING_COMMANDS_H
#define VELTHOST_TIMING_COMMANDS_H

#include "command.h"
#include "results.h"

extern const CommandGroup TimingCommands;

// The pulse command's first word that asks for real-time priority.
constexpr const char* RealTimeOption = "--real-time";

// The pulse command on a plan that PulsePlanProblem accepts: runs the train on the initialized
// shutter (at real-time priority when asked), notes what it left on the lines, and reports
// how it ended.
void RunPulseTrainCommand(DeviceSession& session, const Words& words, const PulsePlan& plan, bool realTime,
                          CommandResult& result);

#endif // VELTHOST_TIMING_COMMANDS_H
