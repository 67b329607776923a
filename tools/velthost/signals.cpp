#include "signals.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <signal.h>
#endif

namespace {

// Lock-free, so it may be written from a signal handler and from Windows' handler thread.
std::atomic<int> endingSignal{0};
std::atomic<bool> cleanedUp{false};
static_assert(std::atomic<int>::is_always_lock_free);

#if defined(_WIN32)
// The numbers the C runtime gives these events, so that exit codes match POSIX shells'.
constexpr int SignalInterrupt = 2;
constexpr int SignalTerminate = 15;
constexpr int SignalBreak = 21;
// How long the handler of a close, logoff or shutdown holds the process for the clean-up:
// Windows ends it about five seconds after the event in any case.
constexpr int ForcedEndAfterMs = 4500;
// When such an event came, in steady-clock milliseconds; 0 while none came.
std::atomic<long long> forcedEndEventMs{0};

long long SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

BOOL WINAPI OnConsoleControl(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        endingSignal = SignalInterrupt;
        return TRUE;
    case CTRL_BREAK_EVENT:
        endingSignal = SignalBreak;
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        forcedEndEventMs = std::max(1LL, SteadyMilliseconds());
        endingSignal = SignalTerminate;
        // Windows ends the process when this handler returns (or after about five
        // seconds): hold it until main has shut the device down.
        for (int waited = 0; waited < ForcedEndAfterMs && !cleanedUp; waited += 10)
            Sleep(10);
        return TRUE;
    default:
        return FALSE;
    }
}
#else
extern "C" void OnEndingSignal(int number) { endingSignal = number; }
#endif

} // namespace

void CatchEndingSignals()
{
#if defined(_WIN32)
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read blocked on standard input must fail with EINTR, not resume.
    action.sa_flags = 0;
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(number, &action, nullptr);
    // A reader that goes away (velthost ... | head -1) must not kill the process before
    // the device is shut down: writes then just fail.
    // Should that fail, a closed pipe ends velthost as it would without this.
    static_cast<void>(signal(SIGPIPE, SIG_IGN));
#endif
}

bool Interrupted() { return endingSignal != 0; }

std::optional<std::chrono::milliseconds> TimeLeftBeforeForcedEnd()
{
#if defined(_WIN32)
    const long long event = forcedEndEventMs;
    if (event == 0)
        return std::nullopt;
    return std::chrono::milliseconds(std::max(0LL, event + ForcedEndAfterMs - SteadyMilliseconds()));
#else
    return std::nullopt;
#endif
}

int EndingSignal() { return endingSignal; }

int InterruptExitCode()
{
    const int number = endingSignal;
    return number == 0 ? 0 : 128 + number;
}

void SessionCleanedUp() { cleanedUp = true; }
