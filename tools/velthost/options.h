// velthost's options and operands: options may stand anywhere among the arguments until
// "--", so that none is ever taken for a device name or a command.
#ifndef VELTHOST_OPTIONS_H
#define VELTHOST_OPTIONS_H

#include <string>
#include <vector>

struct Options {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::string error; // why the options were refused
    bool json = false;
    bool timing = false;
    bool stopOnError = false;
    // MODULE, then DEVICE, then the commands, in the order given.
    std::vector<std::string> operands;
};

// Sorts the arguments into options and operands; everything after "--" is an operand.
Options ParseOptions(int argc, const char* const* argv);

#endif // VELTHOST_OPTIONS_H
