// What every velthost command is made of: its row in a table of commands, and the helpers
// that commands share to fail, hint, check a device's code and reach the shutter.
#ifndef VELTHOST_COMMAND_H
#define VELTHOST_COMMAND_H

#include "results.h"
#include "session.h"
#include "velt_device.h"

#include <cstddef>
#include <string>
#include <vector>

using Words = std::vector<std::string>;

// Each command sees the whole line (its name first) so that failures can quote it.
using CommandFn = void (*)(DeviceSession&, const Words&, CommandResult&);

constexpr std::size_t AnyNumber = ~std::size_t{0};

struct Command {
    const char* name;
    const char* arguments; // as shown in usage and help
    std::size_t fewestArguments;
    std::size_t mostArguments;
    const char* summary;
    const char* example;
    CommandFn run;
    // More that help COMMAND says, line by line (\n between lines); null for none.
    const char* details = nullptr;
};

// The commands that belong together, as one file declares them.
struct CommandGroup {
    const Command* commands;
    std::size_t count;
    const Command* begin() const { return commands; }
    const Command* end() const { return commands + count; }
};

// A command's options begin with "--" and come right after its name, before its arguments.
// Its usage shows each in brackets: "read [--release] PORT". Words after the first argument
// are arguments whatever they begin with ("set Name --x").

// How many words after the command's name are options.
std::size_t OptionWordCount(const Words& words);

// Whether the option ("--release") is among the command's options.
bool HasOption(const Words& words, const char* option);

// Why the command does not take the options typed, or empty when it takes them all.
std::string RefusedOption(const Command& command, const Words& words);

// The command's name and its arguments, as usage shows them: "set NAME VALUE".
std::string Usage(const Command& command);

// The command as echoed in a message: escaped, and cut when long.
std::string Echo(const Words& words);

// Marks the result failed with velthost's own message, and reports it.
void Fail(CommandResult& result, const std::string& message);

// Adds what to try next to the result, and reports it; nothing for an empty hint.
void Hint(CommandResult& result, const std::string& hint);

// Takes a device's code; on failure reports it with the device's text, and a hint when
// the property named in the command is missing or refused the value, or when the device
// is not initialized.
bool Check(DeviceSession& session, const Words& words, CommandResult& result, int code);

// The device as a shutter, or null after telling the user it is none.
Velt::Shutter* RequireShutter(DeviceSession& session, const Words& words, CommandResult& result);

// The device as a shutter that is initialized, or null after telling the user what the
// command needs ("a pulse train needs an initialized shutter") and to run init first.
Velt::Shutter* RequireInitializedShutter(DeviceSession& session, const Words& words, CommandResult& result,
                                         const std::string& need);

// After a write left the lines' levels unknown: how to drive them again, in the device's words.
std::string LinesRecoveryHint(const DeviceSession& session);

#endif // VELTHOST_COMMAND_H
