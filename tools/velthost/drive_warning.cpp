#include "drive_warning.h"

#include "console_input.h"
#include "failure_report.h"

#include <cstdio>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <io.h>
#else
#  include <unistd.h>
#endif

namespace {

bool ErrorIsTerminal()
{
#if defined(_WIN32)
    // As for standard input: only a console has a console mode.
    DWORD mode = 0;
    return _isatty(_fileno(stderr)) != 0 && GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

} // namespace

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
    return read && answer == "y";
}
