// velthost's own documentation: usage, options, output formats and exit codes, shown by
// --help, by the help command and after a usage error.
#ifndef VELTHOST_HELP_TEXT_H
#define VELTHOST_HELP_TEXT_H

#include <string>
#include <vector>

// The usage lines alone, for a usage error.
std::string UsageText();

// Options, output, quoting and exit codes: what the help command adds to the commands.
std::vector<std::string> SessionHelpLines();

// The whole help: usage, commands, then SessionHelpLines.
std::string FullHelpText();

#endif // VELTHOST_HELP_TEXT_H
