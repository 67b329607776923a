// A write allocates nothing while the call log and the dump are off, so that timing the
// device's writes measures the device. Counted by the tests' counting operator new, which the
// library's own allocations reach where symbols are shared (ELF).
#include "counting_allocator.h"
#include "sim_test_support.h"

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
    std::uint64_t before = VeltTest::AllocationsSoFar().count;
    WriteOnce(task, b);
    NicaiuSimLogStop();
    NicaiuSimLogClear();
    if (VeltTest::AllocationsSoFar().count == before)
        GTEST_SKIP() << "the library's allocations do not reach this program's operator new here";

    int failures = 0;
    before = VeltTest::AllocationsSoFar().count;
    for (int i = 0; i < 1000; ++i)
        failures += WriteOnce(task, i % 2 ? a : b) != 0;
    const std::uint64_t during = VeltTest::AllocationsSoFar().count - before;
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(during, 0u);
}

} // namespace
