/*
 * Builds the help texts as strings and leaves printing to the callers. The usage block is one
 * string with its line ends in place, while the session notes, the command summaries and the help
 * of a single command are lists of lines without them. FullHelpText joins the usage, the summaries
 * it is handed and the session notes; CommandHelpLines stands apart from that text.
 */
#include "help.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

std::string UsageText()
{
    return "usage: velthost [OPTIONS] MODULE                      list the devices of a device module\n"
           "       velthost [OPTIONS] MODULE DEVICE [COMMAND...]  drive a device: one command per\n"
           "                                                      argument, or per line of standard input\n"
           "       velthost [--json] --scan                       list the devices NI-DAQmx knows: name,\n"
           "                                                      product type, serial number\n"
           "       velthost [--json] [--real-time] --check-setup MODULE\n"
           "                                                      check a lab's setup: NI-DAQmx's devices, the\n"
           "                                                      wiring of port1 to port0, a pulse train (at\n"
           "                                                      real-time priority with --real-time)\n";
}

std::vector<std::string> SessionHelpLines()
{
    // The exit codes told here repeat exit_codes.h and have to change with it. Signal N gives 128
    // + N, so SIGINT, number 2, gives 130 and SIGTERM, number 15, gives 143.
    return {
        "Each argument is one whole command: velthost MODULE DEVICE init 'set Value 421' open",
        "Quote names and values that hold blanks: get \"Some Name\". \\\" is a quote inside quotes.",
        "A command's options begin with -- and come right after its name, before its arguments,",
        "as its usage shows them in brackets: read --release port1. Words after the first",
        "argument are arguments whatever they begin with (set Name -5).",
        "Options (anywhere before --):",
        "  -e, --stop-on-error  end the session at the first failed command",
        "  -t, --timing         print each command's duration after its result",
        "  --json               one JSON object per command on standard output: command, ok,",
        "                       code, text, hint, driverStatus (a failed read's NI-DAQmx status),",
        "                       then by command: name and value (get, set,",
        "                       send), values (get of several names), state (open, close, state,",
        "                       pulse), properties (show), lines (describe, help), pulse (pulse),",
        "                       port, levels and number (read), output, input, verdict, wires",
        "                       and samples (check-wiring); ms with --timing. The catalogue is",
        "                       one object: moduleVersion, interfaceVersion, devices; --scan one:",
        "                       ok, text, devices; --check-setup one per step, then verdict and",
        "                       problems",
        "  --real-time          with --check-setup: its pulse train at real-time priority",
        "  -h, --help           this text;  --version  velthost's version",
        "Standard output carries results only; failures, hints and what the module prints go",
        "to standard error. The device is shut down (if initialized) and deleted however the",
        "session ends.",
        "Exit codes: 0 every command succeeded; 1 a command, the final shutdown or writing the",
        "results failed; 2 usage error or the module cannot be used; 128+N ended by signal N",
        "(130 Ctrl-C, 129 SIGHUP, 131 SIGQUIT, 143 SIGTERM or a closed console window).",
    };
}

std::vector<std::string> SummaryLines(const std::vector<const Command*>& commands)
{
    std::vector<std::string> lines;
    for (const Command* command : commands) {
        std::string usage = "  " + Usage(*command);
        // Summaries line up at column 23, counted from 0, while the usage has at most 20
        // characters; a longer one still gets one blank after it. A usage of 4 characters is 6
        // long with its indent and is padded to 23, but one of 30 is 32 long and grows to 33,
        // which moves only its own summary to the right.
        usage.resize(std::max<std::size_t>(usage.size() + 1, 23), ' ');
        lines.push_back(usage + command->summary);
    }
    return lines;
}

std::vector<std::string> CommandHelpLines(const Command& command)
{
    std::vector<std::string> lines{"usage: " + Usage(command), std::string("  ") + command.summary};
    // The details are one C string, split at its line feeds; null or empty adds no lines. Text
    // "a", line feed, "b" gives two indented lines. A line feed at the very end adds no blank
    // line, because the loop then meets the terminator, while an empty line in the middle is kept
    // as a bare indent.
    for (const char* line = command.details; line != nullptr && *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        lines.push_back("  " + std::string(line, end != nullptr ? end : line + std::strlen(line)));
        line = end != nullptr ? end + 1 : nullptr;
    }
    lines.push_back(std::string("example: ") + command.example);
    return lines;
}

std::string FullHelpText(const std::vector<std::string>& summaries)
{
    // UsageText already ends in a line feed, so the heading can follow directly; the lines from
    // the two lists get theirs in the loops.
    std::string text = UsageText() + "Commands:\n";
    for (const std::string& line : summaries)
        text += line + "\n";
    for (const std::string& line : SessionHelpLines())
        text += line + "\n";
    return text;
}
