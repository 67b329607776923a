// velthost's ties to the system: the signals that end a session, the results stream kept
// apart from what a module prints, failures on standard error, and command lines read from
// a terminal or a pipe.
#ifndef VELTHOST_PLATFORM_H
#define VELTHOST_PLATFORM_H

#include "velt_device.h"

#include <array>
#include <chrono>
#include <cstring>
#include <string>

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

// Waits on the system's finest timer for as long as it lives: on Windows a high-resolution
// waitable timer, or where there is none the 1 ms timer period (the default step is about
// 15.6 ms); on Linux a timer slack of 1 ns instead of 50 us. Both are given back at the end.
// The last fraction of a millisecond before a deadline is spun.
class PreciseWaits {
public:
    PreciseWaits();
    ~PreciseWaits();
    PreciseWaits(const PreciseWaits&) = delete;
    PreciseWaits& operator=(const PreciseWaits&) = delete;

    // Waits until the deadline unless an ending signal arrives first; false when cut short.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);

private:
    // Sleeps about this long; may end a timer step late.
    void SleepFor(std::chrono::steady_clock::duration span);

    // How long before a deadline sleeping stops and spinning takes over.
    std::chrono::steady_clock::duration spinMargin = std::chrono::microseconds(100);
#if defined(_WIN32)
    void* timer = nullptr;     // the waitable timer, null when none could be made
    bool raisedPeriod = false; // timeBeginPeriod(1) is in force
#elif defined(__linux__)
    int previousSlack = -1; // the thread's timer slack before, in ns; -1 when unchanged
#endif
};

// Lets a Windows close, logoff or shutdown handler, which must not return before the
// device is shut down, return now.
void SessionCleanedUp();

// Keeps the original standard output for results and points descriptor 1 (and the C
// runtime's stdout, unbuffered) at standard error. Call before a module is loaded.
void SeparateResultsFromModuleOutput();

// Writes the text and a line end to the results.
void WriteResultLine(const std::string& text);

// Sends buffered results out. The first time writing fails it says so on standard error.
void FlushResults();

// True once a result could not be written (closed pipe, full disk).
bool ResultWriteFailed();

// "velthost: MESSAGE".
void ReportFailure(const std::string& message);

// "velthost: WHAT: error CODE: TEXT", TEXT being what the device says about the code;
// answers TEXT. A device tells the property of a failed request only the first time it is
// asked, so a caller that needs the text again takes this one instead of asking anew.
std::string ReportDeviceError(Velt::Device& device, const std::string& what, int code);

// True when standard input is a terminal, that is when a person types the commands.
bool InputIsTerminal();

// The next command line without its line end; on a terminal after a prompt on standard
// error. False at the end of input, on a read error and once a session-ending signal
// arrived. A UTF-8 byte-order mark before the first line is skipped.
bool ReadCommandLine(std::string& line, bool prompt);

// Ends the prompt's line at the end of an interactive session.
void FinishPrompt();

// The buffer velthost hands a device for every text the device writes: the full size the
// host interface promises, zero-filled, and read back safely even without a final zero.
class HostText {
public:
    char* data() { return bytes.data(); }

    // The text up to the first zero, or the whole buffer when a device wrote no zero.
    std::string str() const
    {
        const void* zero = std::memchr(bytes.data(), '\0', bytes.size());
        const std::size_t length =
            zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()) : bytes.size();
        return std::string(bytes.data(), length);
    }

private:
    std::array<char, Velt::HostStringCapacity> bytes{};
};

// Why the path cannot be a module before anything loads it (a folder, a FIFO that would
// block the loader, a device file); empty for a regular file or one that does not exist,
// which the loader reports itself.
std::string NotAModuleFile(const std::string& path);

#endif // VELTHOST_PLATFORM_H
