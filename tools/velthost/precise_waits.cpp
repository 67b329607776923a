#include "precise_waits.h"

#include "signals.h"

#include <algorithm>
#include <chrono>
#include <thread>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <timeapi.h>
#endif
#if defined(__linux__)
#  include <sys/prctl.h>
#endif

bool SleepUnlessInterrupted(long milliseconds)
{
    // Short steps: a signal does not always cut a sleep short, the flag always shows it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!Interrupted()) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)));
    }
    return false;
}

namespace {

// The longest single wait: an ending signal is noticed at least this often.
constexpr std::chrono::milliseconds WaitStep{10};

} // namespace

#if defined(_WIN32)

// Windows 10 1803 and later; older headers do not name it.
#  if !defined(CREATE_WAITABLE_TIMER_HIGH_RESOLUTION)
#    define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#  endif

PreciseWaits::PreciseWaits()
{
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer != nullptr) {
        spinMargin = std::chrono::microseconds(500);
        return;
    }
    // Older systems refuse the flag: a plain timer then follows the 1 ms period.
    raisedPeriod = timeBeginPeriod(1) == TIMERR_NOERROR;
    timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    spinMargin = std::chrono::microseconds(raisedPeriod ? 1500 : 16000);
}

PreciseWaits::~PreciseWaits()
{
    if (timer != nullptr)
        CloseHandle(timer);
    if (raisedPeriod)
        timeEndPeriod(1);
}

void PreciseWaits::SleepFor(std::chrono::steady_clock::duration span)
{
    // Relative due times are negative, in units of 100 ns.
    LARGE_INTEGER due;
    due.QuadPart = -std::max<long long>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(span).count() / 100);
    if (timer == nullptr || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) ||
        WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0) {
        Sleep(static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()));
    }
}

#else

PreciseWaits::PreciseWaits()
{
#  if defined(__linux__)
    // The kernel may otherwise wake a sleeper up to 50 us late, to batch wake-ups.
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (slack >= 0 && prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0) == 0)
        previousSlack = slack;
#  endif
}

PreciseWaits::~PreciseWaits()
{
#  if defined(__linux__)
    if (previousSlack >= 0)
        static_cast<void>(prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previousSlack), 0, 0, 0));
#  endif
}

void PreciseWaits::SleepFor(std::chrono::steady_clock::duration span) { std::this_thread::sleep_for(span); }

#endif

bool PreciseWaits::WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto wakeUp = deadline - spinMargin;
    while (!Interrupted()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return true;
        // A sleep ends late by about the timer's step: the last stretch is spun instead.
        // Without yielding: on a busy machine a yield can give the processor away for a
        // whole time slice, while a thread that slept most of the time is rarely preempted.
        if (now < wakeUp)
            SleepFor(std::min<std::chrono::steady_clock::duration>(wakeUp - now, WaitStep));
    }
    return false;
}
