// The signals that end a session (Ctrl-C, a terminal hung up, a Windows console closed),
// caught so that the device is shut down before the process ends.
#ifndef VELTHOST_SIGNALS_H
#define VELTHOST_SIGNALS_H

#include <chrono>
#include <optional>

// Catches the ending signals from now on, and on POSIX lets a closed output pipe fail
// writes instead of ending the process.
void CatchEndingSignals();

// True once an ending signal arrived.
bool Interrupted();

// The number of the ending signal, or 0 when none arrived.
int EndingSignal();

// The exit code the signal asks for (128 + its number), or 0 when none arrived.
int InterruptExitCode();

// After a Windows console close, logoff or shutdown: how long is left before Windows ends the
// process, which the clean-up must fit in; none elsewhere, and after any other signal.
std::optional<std::chrono::milliseconds> TimeLeftBeforeForcedEnd();

// Lets a Windows close, logoff or shutdown handler, which must not return before the
// device is shut down, return now.
void SessionCleanedUp();

#endif // VELTHOST_SIGNALS_H
