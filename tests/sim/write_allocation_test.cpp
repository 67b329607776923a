// A write allocates nothing while the call log and the dump are off, so that timing the
// device's writes measures the device. Counted by replacing the global operator new in this
// program, which the library's own allocations reach where symbols are shared (ELF).
#include "sim_test_support.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

TEST_F(SimTest, WritesAllocateNothingWhileTheLogIsOff)
{
    DAQmxTaskHandle task = TaskOn("Dev1/port1/line0:7");
    ASSERT_NE(task, nullptr);
    const auto a = Bits("10100101");
    const auto b = Bits("01011010");
    ASSERT_EQ(WriteOnce(task, a), 0);

    // The counter must see the library's allocations for the check to mean anything.
    NicaiuSimLogStart();
    long before = allocations;
    WriteOnce(task, b);
    NicaiuSimLogStop();
    NicaiuSimLogClear();
    if (allocations == before)
        GTEST_SKIP() << "the library's allocations do not reach this program's operator new here";

    int failures = 0;
    before = allocations;
    for (int i = 0; i < 1000; ++i)
        failures += WriteOnce(task, i % 2 ? a : b) != 0;
    const long during = allocations - before;
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(during, 0);
}

} // namespace
