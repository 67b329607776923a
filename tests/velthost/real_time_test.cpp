// The real-time scope of a pulse train in the process: what it reports matches what the
// system shows, a refusal leaves the thread as it was, and every priority comes back.
#include "real_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <fstream>
#  include <pthread.h>
#  include <sched.h>
#  include <sys/resource.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace {

// The grants are filled in by hand, so this checks the wording alone and changes no priority.
TEST(RealTimeText, SaysWhatWasGrantedOrWhyNot)
{
    RealTimeGrant grant;
    grant.refusal = "SCHED_FIFO 50: Operation not permitted";
    EXPECT_EQ(RealTimeText(grant), "real-time refused: SCHED_FIFO 50: Operation not permitted; ran at normal priority");
    // Replacing the whole grant also drops the refusal text set above, so the granted wording
    // starts from a clean state.
    grant = {true, "SCHED_FIFO 50", "", true, ""};
    EXPECT_EQ(RealTimeText(grant), "real-time: SCHED_FIFO 50, memory locked");
    grant.memoryLocked = false;
    grant.memoryNote = "mlock: Cannot allocate memory";
    EXPECT_EQ(RealTimeText(grant), "real-time: SCHED_FIFO 50, memory not locked (mlock: Cannot allocate memory)");
}

#if defined(_WIN32)

TEST(RealTimeScope, RaisesTheClassAndTheThreadAsReadBackAndPutsThemBack)
{
    // Both values have to be read before the scope exists, since they are what its destructor is
    // measured against.
    const DWORD classBefore = GetPriorityClass(GetCurrentProcess());
    const int threadBefore = GetThreadPriority(GetCurrentThread());
    {
        const RealTimeScope scope({});
        const RealTimeGrant& grant = scope.Grant();
        std::printf("granted: %s\n", RealTimeText(grant).c_str());
        if (grant.granted) {
            const DWORD classNow = GetPriorityClass(GetCurrentProcess());
            // Windows gives a process without the right to raise its base priority the high class
            // when it asks for the real-time one, and reports success. Either class therefore
            // passes, but the grant's text must name the one read back.
            EXPECT_TRUE(classNow == HIGH_PRIORITY_CLASS || classNow == REALTIME_PRIORITY_CLASS) << classNow;
            EXPECT_NE(grant.priority.find(classNow == HIGH_PRIORITY_CLASS ? "HIGH_PRIORITY_CLASS, "
                                                                          : "REALTIME_PRIORITY_CLASS, "),
                      std::string::npos)
                << grant.priority;
            EXPECT_FALSE(grant.memoryLocked);
        } else {
            EXPECT_FALSE(grant.refusal.empty());
        }
    }
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), classBefore);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), threadBefore);
}

#else

// The -1 values remain when the query fails; no real policy has that value.
struct Scheduling {
    int policy = -1;
    int priority = -1;
};

Scheduling ThreadScheduling()
{
    Scheduling now;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &now.policy, &param) == 0)
        now.priority = param.sched_priority;
    return now;
}

// The kernel counts locked memory for the whole process, in kilobytes, so callers compare two
// readings. The answer is -1 where the file cannot be opened or has no such line.
long LockedKilobytesNow()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    long kilobytes = -1;
    while (status >> word) {
        if (word == "VmLck:" && status >> kilobytes)
            break;
    }
    return kilobytes;
}

#  if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizer runtimes intercept mlock and do nothing. GCC announces them by macros, Clang through
// __has_feature, which needs an #if nested inside its own check: a preprocessor that lacks it
// could not parse the call.
constexpr bool LockingIgnored = true;
#  elif defined(__has_feature)
#    if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool LockingIgnored = true;
#    else
constexpr bool LockingIgnored = false;
#    endif
#  else
constexpr bool LockingIgnored = false;
#  endif

TEST(RealTimeScope, RunsTheThreadAtFifoWithItsMemoryLockedAndPutsBothBack)
{
    const Scheduling before = ThreadScheduling();
    const long lockedBefore = LockedKilobytesNow();
    // 64 * 1024 doubles of 8 bytes are 524288 bytes, or 512 kB to lock. Declared before the scope,
    // the buffer outlives it, so its memory is still there when the lock is given back.
    std::vector<double> buffer(64 * 1024);
    {
        const RealTimeScope scope({{buffer.data(), buffer.size() * sizeof(double)}});
        const RealTimeGrant& grant = scope.Grant();
        std::printf("granted: %s\n", RealTimeText(grant).c_str());
        // The skip returns from the test, so the checks below apply only where the priority was
        // granted.
        if (!grant.granted)
            GTEST_SKIP() << "this machine grants no real-time priority: " << RealTimeText(grant);
        const Scheduling inside = ThreadScheduling();
        EXPECT_EQ(inside.policy, SCHED_FIFO);
        EXPECT_EQ(inside.priority, RealTimeFifoPriority);
        EXPECT_EQ(grant.priority, "SCHED_FIFO 50");
        // A sanitized build answers success and locks nothing: the scope must not claim it.
        if (LockingIgnored) {
            EXPECT_FALSE(grant.memoryLocked) << grant.memoryNote;
        }
        if (grant.memoryLocked) {
            // The growth is turned from kilobytes into bytes. It is a lower bound because locking
            // works on whole pages: the 524288 bytes of the buffer plus the stack share must at
            // least be there.
            EXPECT_GE((LockedKilobytesNow() - lockedBefore) * 1024,
                      static_cast<long>(buffer.size() * sizeof(double) + LockedStackBytes));
        } else {
            EXPECT_FALSE(grant.memoryNote.empty());
        }
    }
    const Scheduling after = ThreadScheduling();
    EXPECT_EQ(after.policy, before.policy);
    EXPECT_EQ(after.priority, before.priority);
    EXPECT_EQ(LockedKilobytesNow(), lockedBefore);
}

// Root keeps the right to raise priorities whatever its limit says: the child gives up the
// user, and with it that right, before it asks.
TEST(RealTimeScope, WhereRefusedSaysWhyAndLeavesTheThreadAsItWas)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Giving up the limit and the user cannot be undone, so a child does it and the test process
    // keeps its rights for later tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        const rlimit none{0, 0};
        bool dropped = setrlimit(RLIMIT_RTPRIO, &none) == 0;
        // The group goes first: once the user is given up, the process may no longer change its
        // group.
        if (geteuid() == 0)
            dropped = dropped && setgid(65534) == 0 && setuid(65534) == 0;
        // The child reports through the pipe, as a failed expectation in it would not reach the
        // parent's test result. Any text but the expected refusal fails the comparison at the end.
        std::string report = dropped ? "" : "could not drop the right";
        if (dropped) {
            const Scheduling before = ThreadScheduling();
            {
                const RealTimeScope scope({});
                report = RealTimeText(scope.Grant());
                const Scheduling inside = ThreadScheduling();
                if (inside.policy != before.policy || inside.priority != before.priority)
                    report += " | the thread's scheduling changed";
            }
        }
        const ssize_t written = write(pipeEnds[1], report.data(), report.size());
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or print twice.
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    // While the parent held this end open, the read loop would never see the end of the data.
    close(pipeEnds[1]);
    std::string report;
    char chunk[256];
    // Reading until the child closes its end, and only then waiting for it, means the child cannot
    // block on a full pipe.
    for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(report, "real-time refused: SCHED_FIFO 50: Operation not permitted; ran at normal priority");
}

#endif

} // namespace
