/*
 * Takes one line of text to a finished CommandResult. RunCommandLine turns away lines with a NUL
 * byte or a missing quote, then RunWords finds the command, checks its options and argument count,
 * and calls its function; a refusal on the way fills the result and returns before that call.
 * Lookup, suggestions and the help list all draw on AllCommands, so a row added to one of the
 * groups appears in each of them.
 */
#include "commands.h"

#include "device_commands.h"
#include "help.h"
#include "hints.h"
#include "nearest_words.h"
#include "input.h"
#include "port_commands.h"
#include "timing_commands.h"

#include <chrono>
#include <iterator>

namespace {

// Declared ahead because of a circle: Help needs the names from AllCommands, which reads
// SessionCommands, which in turn holds the address of Help.
std::vector<const Command*> AllCommands();

std::vector<std::string> CommandNames()
{
    std::vector<std::string> names;
    for (const Command* command : AllCommands())
        names.emplace_back(command->name);
    return names;
}

void Help(DeviceSession&, const Words& words, CommandResult& result)
{
    // The dispatcher has already limited help to one argument and refused options, so a second
    // word is the command to explain.
    if (words.size() == 2) {
        const Command* command = FindCommand(words[1]);
        if (command == nullptr) {
            Fail(result, "help: unknown command '" + Printable(words[1]) + "'");
            Hint(result, DidYouMean(CommandNames(), words[1]));
            return;
        }
        result.shape = ResultShape::Lines;
        result.lines = CommandHelpLines(*command);
        return;
    }
    result.shape = ResultShape::Lines;
    result.lines = CommandSummaries();
    for (const std::string& line : SessionHelpLines())
        result.lines.push_back(line);
}

// Only sets the flag; whoever runs the lines has to act on it.
void Quit(DeviceSession&, const Words&, CommandResult& result) { result.quit = true; }

// clang-format off
constexpr Command SessionCommands[] = {
    {"help", "[COMMAND]", 0, 1, "list the commands, options and exit codes, or explain one command", "help set", Help},
    {"quit", "", 0, 0, "end the session (as does the end of input)", "quit", Quit},
};
// clang-format on

// Every group of commands, in the order help lists them.
const CommandGroup* const Groups[] = {
    &DeviceCommands,
    &TimingCommands,
    &PortCommands,
};

// Collects pointers to the tables' rows, not copies, with help and quit last.
std::vector<const Command*> AllCommands()
{
    std::vector<const Command*> commands;
    for (const CommandGroup* group : Groups) {
        for (const Command& command : *group)
            commands.push_back(&command);
    }
    for (const Command& command : SessionCommands)
        commands.push_back(&command);
    return commands;
}

// Needs at least one word; RunCommandLine returns earlier for a line without words.
void RunWords(DeviceSession& session, const Words& words, CommandResult& result)
{
    const Command* command = FindCommand(words[0]);
    if (command == nullptr) {
        Fail(result, "unknown command '" + Printable(words[0]) + "'; help lists the commands");
        Hint(result, DidYouMean(CommandNames(), words[0]));
        // Tried only when no similar name was found: a second Hint would replace the first in the
        // result and report both.
        if (result.hint.empty())
            Hint(result, SingleQuoteHint(words));
        return;
    }
    // Options are left out of the count below, so without this check an unknown one would reach
    // the command unnoticed.
    const std::string refused = RefusedOption(*command, words);
    if (!refused.empty()) {
        Fail(result, refused);
        return;
    }
    // For "read --release 1" this is 3 - 1 - 1 = 1 argument. It cannot wrap below zero, because
    // the options counted all come after the name. AnyNumber is the largest size_t, so no count
    // exceeds it.
    const std::size_t count = words.size() - 1 - OptionWordCount(words);
    if (count < command->fewestArguments || count > command->mostArguments) {
        Fail(result, Echo(words) + ": wrong number of arguments; usage: " + Usage(*command));
        Hint(result, SingleQuoteHint(words));
        return;
    }
    command->run(session, words, result);
    // A hint that the command gave itself is kept.
    if (!result.ok && result.hint.empty())
        Hint(result, SingleQuoteHint(words));
}

} // namespace

const Command* FindCommand(const std::string& name)
{
    for (const Command* command : AllCommands()) {
        if (name == command->name)
            return command;
    }
    return nullptr;
}

std::vector<std::string> CommandSummaries() { return SummaryLines(AllCommands()); }

CommandResult RunCommandLine(DeviceSession& session, std::string_view line)
{
    CommandResult result;
    const std::size_t nul = line.find('\0');
    if (nul != std::string_view::npos) {
        // There are no split words to join yet, so the line is recorded as it came.
        result.command = std::string(line);
        Fail(result, Printable(line) + ": NUL byte at offset " + std::to_string(nul) + "; a command cannot hold one");
        return result;
    }
    const SplitLine split = SplitCommandLine(line);
    if (!split.error.empty()) {
        result.command = std::string(line);
        Fail(result, Printable(line) + ": " + split.error);
        return result;
    }
    if (split.words.empty())
        return result;

    // Rebuilt from the words, so extra blanks and needless quotes disappear: set  A "b" is
    // recorded as set A b.
    result.command = JoinWords(split.words);
    // The steady clock does not jump when the system time is set. Splitting is not part of the
    // measured time.
    const auto start = std::chrono::steady_clock::now();
    RunWords(session, split.words, result);
    result.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::string SplitCommandMessage(const std::vector<std::string>& arguments)
{
    // Stops before the last argument, which has nothing after it that could be its other piece.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const SplitLine split = SplitCommandLine(arguments[i]);
        // Several words mean a command that was already quoted whole; none means a blank, a
        // comment or a missing quote.
        if (split.words.size() != 1)
            continue;
        const Command* command = FindCommand(split.words[0]);
        // A command that can run without arguments may rightly stand alone.
        if (command == nullptr || command->fewestArguments == 0)
            continue;
        // "describe" "get Level" is a short command followed by another; "set" "Value" is
        // one command in pieces.
        const SplitLine next = SplitCommandLine(arguments[i + 1]);
        // A next argument without words names no command, so it too counts as a stray piece.
        if (!next.words.empty() && FindCommand(next.words[0]) != nullptr)
            continue;
        return std::string(command->name) + " takes " + command->arguments + ": quote a whole command as one argument";
    }
    return "";
}
