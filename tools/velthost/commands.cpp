#include "commands.h"

#include "command_line.h"
#include "host_text.h"
#include "number_format.h"
#include "property_listing.h"
#include "report.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Each command sees the whole line (its name first) so that failures can quote it.
using CommandFn = CommandOutcome (*)(DeviceSession&, const Words&);

struct Command {
    const char* name;
    const char* arguments;  // as shown in usage and help
    std::size_t argumentCount;
    const char* summary;
    CommandFn run;
};

CommandOutcome Check(DeviceSession& session, const Words& words, int code)
{
    if (code == Velt::DeviceOk)
        return CommandOutcome::Done;
    ReportDeviceError(session.Device(), JoinWords(words), code);
    return CommandOutcome::Failed;
}

void PrintLine(const std::string& text)
{
    std::printf("%s\n", text.c_str());
}

// The device as a shutter, or null after telling the user it is none.
Velt::Shutter* RequireShutter(DeviceSession& session, const Words& words)
{
    Velt::Shutter* shutter = session.Shutter();
    if (shutter == nullptr) {
        ReportFailure(words[0] + ": " + session.Name() + " is not a shutter (device type " +
                      std::to_string(static_cast<int>(session.Device().GetDeviceType())) + ")");
    }
    return shutter;
}

CommandOutcome Init(DeviceSession& session, const Words& words)
{
    const int code = session.Device().Initialize();
    // A device whose initialization failed has nothing to shut down.
    if (code == Velt::DeviceOk)
        session.SetInitialized(true);
    return Check(session, words, code);
}

CommandOutcome Shutdown(DeviceSession& session, const Words& words)
{
    // Asked once is enough: the end of the session does not repeat a failed Shutdown.
    session.SetInitialized(false);
    return Check(session, words, session.Device().Shutdown());
}

CommandOutcome Show(DeviceSession& session, const Words&)
{
    return PrintPropertyTable(session.Device()) ? CommandOutcome::Done : CommandOutcome::Failed;
}

CommandOutcome Get(DeviceSession& session, const Words& words)
{
    HostText value;
    const CommandOutcome outcome = Check(session, words, session.Device().ReadProperty(words[1].c_str(), value.data()));
    if (outcome == CommandOutcome::Done)
        PrintLine(value.str());
    return outcome;
}

CommandOutcome Set(DeviceSession& session, const Words& words)
{
    const CommandOutcome written =
        Check(session, words, session.Device().WriteProperty(words[1].c_str(), words[2].c_str()));
    if (written != CommandOutcome::Done)
        return written;
    // What the device made of the value (rounded, clipped, normalised) is what counts.
    HostText value;
    const CommandOutcome read =
        Check(session, {"get", words[1]}, session.Device().ReadProperty(words[1].c_str(), value.data()));
    if (read == CommandOutcome::Done)
        PrintLine(words[1] + " = " + value.str());
    return read;
}

// Prints whether the shutter says it is open.
CommandOutcome PrintOpenState(DeviceSession& session, const Words& words, Velt::Shutter& shutter)
{
    bool open = false;
    const CommandOutcome outcome = Check(session, words, shutter.GetOpen(open));
    if (outcome == CommandOutcome::Done)
        PrintLine(open ? "open" : "closed");
    return outcome;
}

CommandOutcome SetOpen(DeviceSession& session, const Words& words, bool open)
{
    Velt::Shutter* shutter = RequireShutter(session, words);
    if (shutter == nullptr)
        return CommandOutcome::Failed;
    const CommandOutcome outcome = Check(session, words, shutter->SetOpen(open));
    if (outcome != CommandOutcome::Done)
        return outcome;
    return PrintOpenState(session, words, *shutter);
}

CommandOutcome Open(DeviceSession& session, const Words& words)
{
    return SetOpen(session, words, true);
}

CommandOutcome Close(DeviceSession& session, const Words& words)
{
    return SetOpen(session, words, false);
}

CommandOutcome State(DeviceSession& session, const Words& words)
{
    Velt::Shutter* shutter = RequireShutter(session, words);
    if (shutter == nullptr)
        return CommandOutcome::Failed;
    bool open = false;
    const CommandOutcome outcome = Check(session, words, shutter->GetOpen(open));
    if (outcome != CommandOutcome::Done)
        return outcome;
    std::string line = open ? "open" : "closed";
    line += shutter->IsBusy() ? ", busy" : ", not busy";
    line += shutter->HasDelay() ? ", delay " + FormatNumber(shutter->GetDelay()) + " ms" : ", no delay";
    PrintLine(line);
    return CommandOutcome::Done;
}

CommandOutcome Describe(DeviceSession& session, const Words& words)
{
    const std::optional<int> code = ParseInteger(words[1]);
    if (!code) {
        ReportFailure("describe: '" + words[1] + "' is not a whole number");
        return CommandOutcome::Failed;
    }
    HostText text;
    if (!session.Device().DescribeError(*code, text.data())) {
        ReportFailure("describe: the device has no text for code " + words[1]);
        return CommandOutcome::Failed;
    }
    PrintLine(text.str());
    return CommandOutcome::Done;
}

CommandOutcome Help(DeviceSession&, const Words&);

CommandOutcome Quit(DeviceSession&, const Words&)
{
    return CommandOutcome::Quit;
}

const Command Commands[] = {
    {"init", "", 0, "initialize the device", Init},
    {"shutdown", "", 0, "shut the device down", Shutdown},
    {"show", "", 0, "list every property: type, flags, value, allowed values or limits", Show},
    {"get", "NAME", 1, "print the value of a property", Get},
    {"set", "NAME VALUE", 2, "write a property, then print the value read back", Set},
    {"open", "", 0, "open the shutter, then print the state read back", Open},
    {"close", "", 0, "close the shutter, then print the state read back", Close},
    {"state", "", 0, "print whether the shutter is open, busy, and its delay", State},
    {"describe", "CODE", 1, "print the device's text for an error code", Describe},
    {"help", "", 0, "list the commands", Help},
    {"quit", "", 0, "end the session (as does the end of input)", Quit},
};

std::string Usage(const Command& command)
{
    std::string usage = command.name;
    if (command.arguments[0] != '\0')
        usage += std::string(" ") + command.arguments;
    return usage;
}

CommandOutcome Help(DeviceSession&, const Words&)
{
    for (const Command& command : Commands)
        std::printf("  %-20s %s\n", Usage(command).c_str(), command.summary);
    PrintLine("Quote names and values that hold blanks: get \"Some Name\". "
              "\\\" is a quote inside quotes.");
    return CommandOutcome::Done;
}

} // namespace

CommandOutcome RunCommandLine(DeviceSession& session, std::string_view line)
{
    const SplitLine split = SplitCommandLine(line);
    if (!split.error.empty()) {
        ReportFailure(std::string(line) + ": " + split.error);
        return CommandOutcome::Failed;
    }
    if (split.words.empty())
        return CommandOutcome::Done;

    const std::string& name = split.words[0];
    for (const Command& command : Commands) {
        if (name != command.name)
            continue;
        if (split.words.size() - 1 != command.argumentCount) {
            ReportFailure(JoinWords(split.words) + ": wrong number of arguments; usage: " + Usage(command));
            return CommandOutcome::Failed;
        }
        const CommandOutcome outcome = command.run(session, split.words);
        std::fflush(stdout);
        return outcome;
    }
    ReportFailure("unknown command '" + name + "'; help lists the commands");
    return CommandOutcome::Failed;
}
