// velthost's options, given before the module: what to show and when to stop.
#ifndef VELTHOST_OPTIONS_H
#define VELTHOST_OPTIONS_H

#include <string>

struct Options {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::string error; // why the options were refused
    bool json = false;
    bool timing = false;
    bool stopOnError = false;
    int firstOperand = 1; // index in argv of MODULE
};

// Reads the options up to the first operand or "--".
Options ParseOptions(int argc, char** argv);

#endif // VELTHOST_OPTIONS_H
