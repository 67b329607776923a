// Waits that an ending signal cuts short: plain sleeps for the sleep command, and waits on
// the system's finest timer until absolute deadlines for a pulse train.
#ifndef VELTHOST_PRECISE_WAITS_H
#define VELTHOST_PRECISE_WAITS_H

#include <chrono>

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

#endif // VELTHOST_PRECISE_WAITS_H
