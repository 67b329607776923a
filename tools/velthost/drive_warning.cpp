/*
 * Gives the warning in every case, then lets an answer typed at a terminal decide whether the
 * command goes on.
 */
#include "drive_warning.h"

#include "console_input.h"
#include "failure_report.h"

#include <cstdio>

bool AgreeToTogglingLines(const std::string& what)
{
    ReportFailure("warning: " + what +
                  " drives every line of port1 high and low many times: disconnect the shutter controller (and "
                  "anything else a toggling line could move) first");
    if (!InputIsTerminal() || !ErrorIsTerminal())
        return true;
    static_cast<void>(std::fputs("velthost: go on? [y/N] ", stderr));
    static_cast<void>(std::fflush(stderr));
    std::string answer;
    const bool read = ReadCommandLine(answer, false);
    // The match is exact: an empty line, "Y" or "yes" declines, as does a failed read.
    return read && answer == "y";
}
