#include "real_time.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <pthread.h>
#  include <sched.h>
#  include <sys/mman.h>
#  include <unistd.h>
#endif

std::string RealTimeText(const RealTimeGrant& grant)
{
    if (!grant.granted)
        return "real-time refused: " + grant.refusal + "; ran at normal priority";
    return "real-time: " + grant.priority +
           (grant.memoryLocked ? std::string(", memory locked") : ", memory not locked (" + grant.memoryNote + ")");
}

#if defined(_WIN32)

namespace {

struct PriorityName {
    int value;
    const char* name;
};

constexpr PriorityName ClassNames[] = {
    {IDLE_PRIORITY_CLASS, "IDLE_PRIORITY_CLASS"},     {BELOW_NORMAL_PRIORITY_CLASS, "BELOW_NORMAL_PRIORITY_CLASS"},
    {NORMAL_PRIORITY_CLASS, "NORMAL_PRIORITY_CLASS"}, {ABOVE_NORMAL_PRIORITY_CLASS, "ABOVE_NORMAL_PRIORITY_CLASS"},
    {HIGH_PRIORITY_CLASS, "HIGH_PRIORITY_CLASS"},     {REALTIME_PRIORITY_CLASS, "REALTIME_PRIORITY_CLASS"},
};

constexpr PriorityName ThreadNames[] = {
    {THREAD_PRIORITY_IDLE, "THREAD_PRIORITY_IDLE"},
    {THREAD_PRIORITY_LOWEST, "THREAD_PRIORITY_LOWEST"},
    {THREAD_PRIORITY_BELOW_NORMAL, "THREAD_PRIORITY_BELOW_NORMAL"},
    {THREAD_PRIORITY_NORMAL, "THREAD_PRIORITY_NORMAL"},
    {THREAD_PRIORITY_ABOVE_NORMAL, "THREAD_PRIORITY_ABOVE_NORMAL"},
    {THREAD_PRIORITY_HIGHEST, "THREAD_PRIORITY_HIGHEST"},
    {THREAD_PRIORITY_TIME_CRITICAL, "THREAD_PRIORITY_TIME_CRITICAL"},
};

template <std::size_t N>
std::string NameOf(const PriorityName (&names)[N], int value)
{
    for (const PriorityName& entry : names) {
        if (entry.value == value)
            return entry.name;
    }
    return "priority " + std::to_string(value);
}

std::string LastError(const char* call) { return std::string(call) + ": error " + std::to_string(GetLastError()); }

} // namespace

RealTimeScope::RealTimeScope(const std::vector<MemorySpan>& /*memory*/)
{
    HANDLE process = GetCurrentProcess();
    HANDLE thread = GetCurrentThread();
    const DWORD classBefore = GetPriorityClass(process);
    const int threadBefore = GetThreadPriority(thread);
    if (classBefore == 0 || threadBefore == THREAD_PRIORITY_ERROR_RETURN) {
        grant.refusal = LastError(classBefore == 0 ? "GetPriorityClass" : "GetThreadPriority");
        return;
    }
    // Real-time where the account may raise it; without that privilege Windows gives high
    // instead and still reports success, so only the class read back tells.
    if (!SetPriorityClass(process, REALTIME_PRIORITY_CLASS) && !SetPriorityClass(process, HIGH_PRIORITY_CLASS)) {
        grant.refusal = LastError("SetPriorityClass");
        return;
    }
    previousClass = classBefore;
    const DWORD classNow = GetPriorityClass(process);
    if (classNow != REALTIME_PRIORITY_CLASS && classNow != HIGH_PRIORITY_CLASS) {
        grant.refusal = "the process stayed at " + NameOf(ClassNames, static_cast<int>(classNow));
        return; // the destructor puts the class back
    }
    if (!SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL)) {
        grant.refusal = LastError("SetThreadPriority");
        return;
    }
    previousThreadPriority = threadBefore;
    threadRaised = true;
    grant.granted = true;
    grant.priority =
        NameOf(ClassNames, static_cast<int>(classNow)) + ", " + NameOf(ThreadNames, GetThreadPriority(thread));
    // A locked working set needs its minimum raised first; the timing rests on the priority.
    grant.memoryNote = "not done on Windows";
}

RealTimeScope::~RealTimeScope()
{
    if (threadRaised)
        static_cast<void>(SetThreadPriority(GetCurrentThread(), previousThreadPriority));
    if (previousClass != 0)
        static_cast<void>(SetPriorityClass(GetCurrentProcess(), previousClass));
}

void RealTimeScope::LockMemory(const std::vector<MemorySpan>& /*memory*/) {}

#else

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// The process's locked memory in KiB as the kernel counts it, or -1 where it shows none.
long LockedKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmLck:") {
            long kilobytes = -1;
            return status >> kilobytes ? kilobytes : -1;
        }
    }
    return -1;
}

// Touches the stack below the caller so that its pages exist before they are locked (a
// thread's stack grows only as it is used).
[[gnu::noinline]] void TouchStack()
{
    volatile char bytes[LockedStackBytes + 8192];
    for (std::size_t i = 0; i < sizeof bytes; i += 512)
        bytes[i] = 0;
}

} // namespace

RealTimeScope::RealTimeScope(const std::vector<MemorySpan>& memory)
{
    const pthread_t self = pthread_self();
    int policyBefore = 0;
    sched_param paramBefore{};
    const int read = pthread_getschedparam(self, &policyBefore, &paramBefore);
    if (read != 0) {
        grant.refusal = "the thread's scheduling cannot be read: " + ErrorText(read);
        return;
    }
    sched_param wanted{};
    wanted.sched_priority = RealTimeFifoPriority;
    const int set = pthread_setschedparam(self, SCHED_FIFO, &wanted);
    if (set != 0) {
        grant.refusal = "SCHED_FIFO " + std::to_string(RealTimeFifoPriority) + ": " + ErrorText(set);
        return;
    }
    previousPolicy = policyBefore;
    previousPriority = paramBefore.sched_priority;
    int policyNow = 0;
    sched_param paramNow{};
    if (pthread_getschedparam(self, &policyNow, &paramNow) != 0 || policyNow != SCHED_FIFO) {
        grant.refusal = "the thread's policy did not change to SCHED_FIFO";
        return; // the destructor puts the policy back
    }
    grant.granted = true;
    grant.priority = "SCHED_FIFO " + std::to_string(paramNow.sched_priority);
    LockMemory(memory);
}

void RealTimeScope::LockMemory(const std::vector<MemorySpan>& memory)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    const auto page = static_cast<std::uintptr_t>(pageSize > 0 ? pageSize : 4096);
    TouchStack();
    // The stack from the caller's frame down, reckoned as numbers: no object spans it.
    const char here = 0;
    const auto top = reinterpret_cast<std::uintptr_t>(&here);
    std::vector<MemorySpan> spans = memory;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): an address for the system, never dereferenced
    spans.push_back({reinterpret_cast<const void*>(top - LockedStackBytes), LockedStackBytes + page});

    const long before = LockedKilobytes();
    std::uintptr_t largest = 0;
    for (const MemorySpan& span : spans) {
        if (span.bytes == 0)
            continue;
        const auto address = reinterpret_cast<std::uintptr_t>(span.start);
        const std::uintptr_t first = address / page * page;
        const std::uintptr_t end = (address + span.bytes + page - 1) / page * page;
        // NOLINTNEXTLINE(performance-no-int-to-ptr): a page address for the system, never dereferenced
        const MemorySpan aligned{reinterpret_cast<const void*>(first), end - first};
        if (mlock(aligned.start, aligned.bytes) != 0) {
            grant.memoryNote = "mlock: " + ErrorText(errno);
            break;
        }
        locked.push_back(aligned);
        largest = std::max<std::uintptr_t>(largest, aligned.bytes);
    }
    if (!grant.memoryNote.empty())
        return; // the destructor unlocks what was locked
    // The call can answer success without locking anything (a sanitized build replaces it
    // with one that does nothing): only the kernel's count tells.
    const long after = LockedKilobytes();
    if (before < 0 || after < 0)
        grant.memoryNote = "the system shows no count of locked memory";
    else if (static_cast<long long>(after - before) * 1024 < static_cast<long long>(largest))
        grant.memoryNote = "the system counts no more locked memory than before";
    else
        grant.memoryLocked = true;
}

RealTimeScope::~RealTimeScope()
{
    for (const MemorySpan& span : locked)
        static_cast<void>(munlock(span.start, span.bytes));
    if (previousPolicy >= 0) {
        sched_param param{};
        param.sched_priority = previousPriority;
        static_cast<void>(pthread_setschedparam(pthread_self(), previousPolicy, &param));
    }
}

#endif
