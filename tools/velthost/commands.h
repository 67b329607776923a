// The dispatcher: the one list of every velthost command, finding one by name, and running
// a command line through it; the help and quit commands, which speak of that list, live here.
#ifndef VELTHOST_COMMANDS_H
#define VELTHOST_COMMANDS_H

#include "command.h"
#include "results.h"
#include "session.h"

#include <string>
#include <string_view>
#include <vector>

// The command of that name, or null.
const Command* FindCommand(const std::string& name);

// Splits the line into words and runs the command they name, timing it. A blank or
// comment line does nothing and succeeds with an empty command.
CommandResult RunCommandLine(DeviceSession& session, std::string_view line);

// When the command arguments hold a lone command name that takes arguments ("set")
// followed by something that is no command ("Value"), the message that a command was split
// across arguments; empty otherwise.
std::string SplitCommandMessage(const std::vector<std::string>& arguments);

// One line per command: its usage and what it does.
std::vector<std::string> CommandSummaries();

#endif // VELTHOST_COMMANDS_H
