// velthost's help: the usage lines, each command's summary as listed, one command's
// explanation, and what the session adds (options, output, quoting, exit codes).
#ifndef VELTHOST_HELP_H
#define VELTHOST_HELP_H

#include "command.h"

#include <string>
#include <vector>

// The usage lines alone, for a usage error.
std::string UsageText();

// One line per command, in the order given: its usage and what it does.
std::vector<std::string> SummaryLines(const std::vector<const Command*>& commands);

// One command explained: its usage, what it does and an example.
std::vector<std::string> CommandHelpLines(const Command& command);

// Options, output, quoting and exit codes: what the help command adds to the commands.
std::vector<std::string> SessionHelpLines();

// The whole help: usage, the commands' summaries, then SessionHelpLines.
std::string FullHelpText(const std::vector<std::string>& summaries);

#endif // VELTHOST_HELP_H
