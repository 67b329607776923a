// Ending a session from outside: Ctrl-C, SIGTERM, SIGHUP and SIGQUIT on POSIX, the console's
// Ctrl-C, Ctrl-Break, close, logoff and shutdown events on Windows. The handler only
// raises a flag; blocked reads and sleeps return, and main shuts the device down.
#ifndef VELTHOST_SESSION_SIGNALS_H
#define VELTHOST_SESSION_SIGNALS_H

// Catches the ending signals from now on, and on POSIX lets a closed output pipe fail
// writes instead of ending the process.
void CatchEndingSignals();

// True once an ending signal arrived.
bool Interrupted();

// The number of the ending signal, or 0 when none arrived.
int EndingSignal();

// The exit code the signal asks for (128 + its number), or 0 when none arrived.
int InterruptExitCode();

// Waits this long unless a signal arrives first; false when it was cut short.
bool SleepUnlessInterrupted(long milliseconds);

// Lets a Windows close, logoff or shutdown handler, which must not return before the
// device is shut down, return now.
void SessionCleanedUp();

#endif // VELTHOST_SESSION_SIGNALS_H
