#include "console_input.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <io.h>
#else
#  include <signal.h>
#  include <unistd.h>
#endif

namespace {

// Lock-free, so it may be written from a signal handler and from Windows' handler thread.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#if defined(_WIN32)
BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    interrupted = true;
    // Handled: the process lives on, its console read returns, and main cleans up.
    return TRUE;
}
#else
extern "C" void OnInterrupt(int)
{
    interrupted = true;
}
#endif

} // namespace

void CatchInterrupt()
{
#if defined(_WIN32)
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read blocked on standard input must fail with EINTR, not resume.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    // A reader that goes away (velthost ... | head -1) must not kill the process before
    // the device is shut down: writes then just fail.
    signal(SIGPIPE, SIG_IGN);
#endif
}

bool Interrupted()
{
    return interrupted;
}

bool InputIsTerminal()
{
#if defined(_WIN32)
    // _isatty also answers yes for the NUL device and, under Wine, for redirected files;
    // only a console has a console mode.
    DWORD mode = 0;
    return _isatty(_fileno(stdin)) != 0 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(fileno(stdin)) != 0;
#endif
}

bool ReadInputLine(std::string& line)
{
    line.clear();
    for (;;) {
        if (interrupted)
            return false;
        errno = 0;
        const int c = std::fgetc(stdin);
        if (c == EOF) {
            if (std::ferror(stdin) && errno == EINTR && !interrupted) {
                // Another signal broke the read; nobody asked to stop.
                std::clearerr(stdin);
                continue;
            }
            // A last line without a line end still counts.
            return !std::ferror(stdin) && !interrupted && !line.empty();
        }
        if (c == '\n')
            return true;
        line += static_cast<char>(c);
    }
}
