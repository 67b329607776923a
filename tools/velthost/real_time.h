// Real-time priority for the thread that times a pulse train, with the memory the train
// touches locked, for as long as a scope lives; and what the system granted, in words.
#ifndef VELTHOST_REAL_TIME_H
#define VELTHOST_REAL_TIME_H

#include <cstddef>
#include <string>
#include <vector>

// What the system gave, as read back from it rather than as asked for.
struct RealTimeGrant {
    bool granted = false; // the thread runs at the raised priority
    std::string priority; // what it runs at, e.g. "SCHED_FIFO 50"; empty when refused
    std::string refusal;  // why not, when refused
    bool memoryLocked = false;
    std::string memoryNote; // why the memory is not locked, or not known to be; empty when locked
};

// "real-time: SCHED_FIFO 50, memory locked", "real-time: SCHED_FIFO 50, memory not locked
// (...)" or "real-time refused: ...; ran at normal priority".
std::string RealTimeText(const RealTimeGrant& grant);

// A stretch of memory the train touches, locked beside the stack.
struct MemorySpan {
    const void* start = nullptr;
    std::size_t bytes = 0;
};

// Raises the calling thread to real-time priority and locks the spans and a stretch of the
// stack below the caller, for as long as it lives: on Linux SCHED_FIFO 50 and locked pages,
// on Windows the process's priority class (real-time where allowed, else high) and the
// thread at time-critical priority. The destructor puts back the priorities found and
// unlocks what it locked, however the scope ends. A refusal leaves the thread as it was.
class RealTimeScope {
public:
    explicit RealTimeScope(const std::vector<MemorySpan>& memory);
    ~RealTimeScope();
    RealTimeScope(const RealTimeScope&) = delete;
    RealTimeScope& operator=(const RealTimeScope&) = delete;

    const RealTimeGrant& Grant() const { return grant; }

private:
    void LockMemory(const std::vector<MemorySpan>& memory);

    RealTimeGrant grant;
    std::vector<MemorySpan> locked; // page-aligned, to unlock at the end
#if defined(_WIN32)
    unsigned long previousClass = 0; // 0 when unchanged
    int previousThreadPriority = 0;
    bool threadRaised = false;
#else
    int previousPolicy = -1; // -1 when unchanged
    int previousPriority = 0;
#endif
};

// The real-time priority asked for on Linux: in the middle of SCHED_FIFO's range, so that
// the kernel's own threads that need more still get it.
constexpr int RealTimeFifoPriority = 50;

// The stretch of stack locked below the caller: deeper than a train's calls into the module
// and the driver reach.
constexpr std::size_t LockedStackBytes = std::size_t{128} * 1024;

#endif // VELTHOST_REAL_TIME_H
