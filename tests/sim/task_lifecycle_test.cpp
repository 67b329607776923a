// Tasks from creation to clearing: the device's call sequence, starting by the first write,
// stale and unknown handles, lines held by one live task at a time, data layouts, argument
// errors, and calls from several threads.
#include "sim_test_support.h"

#include <cstdint>
#include <functional>
#include <thread>

namespace {

constexpr DAQmxInt32 kInvalidTask = -200088;

TEST_F(SimTest, DeviceCallSequenceDrivesPort1AndLeavesNothingBehind)
{
    DAQmxTaskHandle task = nullptr;
    ASSERT_EQ(DAQmxCreateTask("", &task), 0);
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(DAQmxCreateDOChan(task, "Dev1/port1/line0:7", "", DAQmx_Val_ChanForAllLines), 0);
    const auto data = Bits("10100101");
    DAQmxInt32 written = -1;
    ASSERT_EQ(DAQmxWriteDigitalLines(task, 1, 1, 10.0, DAQmx_Val_GroupByChannel, data.data(), &written, nullptr), 0);
    EXPECT_EQ(written, 1);
    // Characters 0, 2, 5 and 7 are 1, and line0 is bit 0: 1 + 4 + 32 + 128 = 165 = 0xA5.
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 1), 0xA5);
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 1), "10100101");
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 0), "zzzzzzzz") << "never driven: held high by the pull-ups";
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 2), 0xFF);
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 1u);

    EXPECT_EQ(DAQmxStopTask(task), 0);
    EXPECT_EQ(DAQmxClearTask(task), 0);
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
    // The outputs keep their last levels, as the device's do.
    EXPECT_EQ(nicaiu_sim::PortValue("dev1", 1), 0xA5);
    // The lines are free again.
    DAQmxTaskHandle next = TaskOn("Dev1/port1/line0:7");
    EXPECT_NE(next, nullptr);
    EXPECT_NE(next, task);
}

TEST_F(SimTest, WriteWithoutAutoStartNeedsARunningTask)
{
    DAQmxTaskHandle task = TaskOn("Dev1/port1/line0:3");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(WriteOnce(task, Bits("1111"), 0), -200846);
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 1), "zzzzzzzz") << "a refused write changes nothing";
    EXPECT_TRUE(Contains(nicaiu_sim::LatestErrorText(), "auto start")) << nicaiu_sim::LatestErrorText();

    // Auto start starts the task along with the write, and the task then stays running, which is
    // why the next write gets by with autoStart 0.
    EXPECT_EQ(WriteOnce(task, Bits("1000"), 1), 0);
    EXPECT_EQ(WriteOnce(task, Bits("0100"), 0), 0) << "the first write started the task";
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 1), "0100zzzz");

    EXPECT_EQ(DAQmxStopTask(task), 0);
    EXPECT_EQ(DAQmxStopTask(task), 0) << "stopping a stopped task is fine";
    // Stopping takes the running state away again, so the same write is refused without auto start
    // and accepted with it.
    EXPECT_EQ(WriteOnce(task, Bits("0010"), 0), -200846);
    EXPECT_EQ(WriteOnce(task, Bits("0010"), 1), 0);
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 1), "0010zzzz");
}

TEST_F(SimTest, NullUnknownAndClearedHandlesFailInEveryTaskCall)
{
    DAQmxTaskHandle cleared = TaskOn("Dev1/port0");
    ASSERT_NE(cleared, nullptr);
    ASSERT_EQ(DAQmxClearTask(cleared), 0);
    DAQmxTaskHandle beforeReset = TaskOn("Dev1/port2");
    ASSERT_NE(beforeReset, nullptr);
    // Resetting drops the task while the test still holds its handle, which gives a stale handle
    // that was never cleared.
    NicaiuSimReset();

    // Handles are never given out twice, a reset notwithstanding.
    DAQmxTaskHandle live = TaskOn("Dev1/port0");
    ASSERT_NE(live, nullptr);
    EXPECT_NE(live, cleared);
    EXPECT_NE(live, beforeReset);

    // A made-up non-null value has to give the same status as a stale one, so a handle must not be
    // followed as a pointer before it is known.
    const std::uintptr_t neverIssued = 0xdeadbeef;
    const struct {
        const char* name;
        DAQmxTaskHandle handle;
    } handles[] = {{"null", nullptr},
                   {"cleared", cleared},
                   {"from before a reset", beforeReset},
                   {"never issued", reinterpret_cast<DAQmxTaskHandle>(neverIssued)}};
    const auto data = Bits("00000000");
    // Each entry takes just the handle, so that the loops below can try every call with every bad
    // handle: 4 handles times 4 calls, 16 checks of status and text.
    const std::function<DAQmxInt32(DAQmxTaskHandle)> calls[] = {
        [](DAQmxTaskHandle h) { return DAQmxCreateDOChan(h, "Dev1/port1", "", DAQmx_Val_ChanForAllLines); },
        [&](DAQmxTaskHandle h) { return WriteOnce(h, data); },
        [](DAQmxTaskHandle h) { return DAQmxStopTask(h); },
        [](DAQmxTaskHandle h) { return DAQmxClearTask(h); },
    };
    for (const auto& handle : handles) {
        for (std::size_t call = 0; call < std::size(calls); ++call) {
            SCOPED_TRACE(std::string(handle.name) + ", call " + std::to_string(call));
            EXPECT_EQ(calls[call](handle.handle), kInvalidTask);
            EXPECT_EQ(nicaiu_sim::LatestErrorText(),
                      "Task specified is invalid or does not exist.\n\nStatus Code: -200088");
        }
    }
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 1u);
    EXPECT_EQ(HighLines(), std::vector<int>{}) << "no write through a bad handle reached a line";
}

TEST_F(SimTest, ALineBelongsToOneLiveTaskUntilThatTaskIsCleared)
{
    DAQmxTaskHandle holder = TaskOn("Dev1/port1/line0:3", "holder");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(WriteOnce(holder, Bits("1111")), 0);
    ASSERT_EQ(DAQmxStopTask(holder), 0); // stopped, still holding its lines

    DAQmxTaskHandle other = nullptr;
    ASSERT_EQ(DAQmxCreateTask("other", &other), 0);
    EXPECT_EQ(DAQmxCreateDOChan(other, "Dev1/port1/line5:3", "", DAQmx_Val_ChanForAllLines), -50103);
    EXPECT_EQ(nicaiu_sim::LatestErrorText(),
              "The specified resource is reserved. The operation could not be completed as specified.\n"
              "Device: Dev1\nPhysical Channel Name: port1/line3\nReserved By Task: holder\n\n"
              "Task Name: other\n\nStatus Code: -50103");
    EXPECT_EQ(DAQmxCreateDOChan(other, "Dev1/port1/line4:7", "", DAQmx_Val_ChanForAllLines), 0)
        << "the refused channel took no line, and the free ones are free";

    ASSERT_EQ(DAQmxClearTask(holder), 0);
    EXPECT_EQ(DAQmxCreateDOChan(other, "Dev1/port1/line0:3", "", DAQmx_Val_ChanForAllLines), 0);
    EXPECT_EQ(DAQmxCreateDOChan(other, "Dev1/port1/line2", "", DAQmx_Val_ChanForAllLines), -200489)
        << "a line is in a task once";
}

TEST_F(SimTest, TaskNamesAreUniqueAmongLiveTasks)
{
    DAQmxTaskHandle first = nullptr;
    DAQmxTaskHandle second = nullptr;
    ASSERT_EQ(DAQmxCreateTask("Shutter", &first), 0);
    // Names are compared without regard to case, and the failed create leaves the handle null.
    EXPECT_EQ(DAQmxCreateTask("shutter", &second), -200089);
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(DAQmxClearTask(first), 0);
    EXPECT_EQ(DAQmxCreateTask("Shutter", &second), 0);

    // Unnamed tasks get names of their own, which error texts show.
    DAQmxTaskHandle unnamed = nullptr;
    ASSERT_EQ(DAQmxCreateTask(nullptr, &unnamed), 0);
    // Asks for an unknown device just to get an error text with the task's name in it. The number
    // in that name is 0, so the named tasks before it used up none.
    ASSERT_EQ(DAQmxCreateDOChan(unnamed, "Dev5/port0", "", DAQmx_Val_ChanForAllLines), -200220);
    EXPECT_TRUE(Contains(nicaiu_sim::LatestErrorText(), "\n\nTask Name: _unnamedTask<0>\n\n"));
}

// One write and the lines it leaves high. Just the last sample can be seen afterwards, so that is
// the one each row's expected lines describe.
struct LayoutCase {
    const char* name;
    DAQmxInt32 lineGrouping;
    std::vector<const char*> channels; // one DAQmxCreateDOChan each
    DAQmxUInt32 layout;
    DAQmxInt32 samples;
    std::string data;
    std::vector<int> highAfterLastSample;
};

const LayoutCase kLayoutCases[] = {
    // Lines port0/line0, port0/line1, port2/line0 as channels A, B, C; sample 1 is the last.
    {"per line, by channel",
     DAQmx_Val_ChanPerLine,
     {"Dev1/port0/line0:1,Dev1/port2/line0"},
     DAQmx_Val_GroupByChannel,
     2,
     "01"
     "10"
     "01",
     {0, 16}},
    {"per line, by scan",
     DAQmx_Val_ChanPerLine,
     {"Dev1/port0/line0:1,Dev1/port2/line0"},
     DAQmx_Val_GroupByScanNumber,
     2,
     "011"
     "100",
     {0}},
    // Two channels of several lines: A = port0/line0:1, B = port2/line0.
    {"for all lines, by channel",
     DAQmx_Val_ChanForAllLines,
     {"Dev1/port0/line0:1", "Dev1/port2/line0"},
     DAQmx_Val_GroupByChannel,
     2,
     "00"
     "11"
     "10",
     {0, 1}},
    {"for all lines, by scan",
     DAQmx_Val_ChanForAllLines,
     {"Dev1/port0/line0:1", "Dev1/port2/line0"},
     DAQmx_Val_GroupByScanNumber,
     2,
     "001"
     "110",
     {0, 1}},
    {"no samples", DAQmx_Val_ChanForAllLines, {"Dev1/port0"}, DAQmx_Val_GroupByChannel, 0, "", {}},
};

TEST_F(SimTest, DataLayoutsPlaceTheBytesOfEachSampleAndChannel)
{
    for (const auto& test : kLayoutCases) {
        SCOPED_TRACE(test.name);
        // Needed between cases: the outputs keep their levels and the previous case's task still
        // holds its lines, so without it the next channel would be refused.
        NicaiuSimReset();
        DAQmxTaskHandle task = nullptr;
        ASSERT_EQ(DAQmxCreateTask("", &task), 0);
        for (const char* lines : test.channels)
            ASSERT_EQ(DAQmxCreateDOChan(task, lines, "", test.lineGrouping), 0);
        const auto data = Bits(test.data);
        DAQmxInt32 written = -1;
        EXPECT_EQ(DAQmxWriteDigitalLines(task, test.samples, 1, 10.0, test.layout, data.data(), &written, nullptr), 0);
        EXPECT_EQ(written, test.samples);
        EXPECT_EQ(HighLines(), test.highAfterLastSample);
    }
}

TEST_F(SimTest, ALineValueOtherThan0Or1RefusesTheWholeWrite)
{
    DAQmxTaskHandle task = TaskOn("Dev1/port1/line0:2");
    ASSERT_NE(task, nullptr);
    const DAQmxUInt8 data[] = {1, 0, 0, /* second sample */ 1, 1, 2};
    DAQmxInt32 written = -1;
    // The 2 is the third byte of the second sample, hence Sample Index 1 and line2 in the text
    // below. All values have to be checked before the first sample is applied, or line0 would be
    // left high.
    EXPECT_EQ(DAQmxWriteDigitalLines(task, 2, 1, 10.0, DAQmx_Val_GroupByScanNumber, data, &written, nullptr), -200562);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(HighLines(), std::vector<int>{}) << "not even the valid first sample was written";
    EXPECT_EQ(nicaiu_sim::LatestErrorText(),
              "Data written to a digital line must be 0 or 1.\nPhysical Channel Name: Dev1/port1/line2\n"
              "Sample Index: 1\nValue Written: 2\n\nTask Name: _unnamedTask<0>\n\nStatus Code: -200562");
    // The data is valid this time, so the status comes from the task not running, although the
    // refused write asked for auto start.
    EXPECT_EQ(WriteOnce(task, Bits("000"), 0), -200846) << "a refused write does not start the task";
}

TEST_F(SimTest, BadArgumentsGiveAStatusAndNeverReachTheLines)
{
    DAQmxTaskHandle empty = nullptr;
    ASSERT_EQ(DAQmxCreateTask("empty", &empty), 0);
    DAQmxTaskHandle running = TaskOn("Dev1/port0");
    ASSERT_NE(running, nullptr);
    const auto ones = Bits("11111111");
    // Auto start leaves this task running, and the zeros leave its lines low, so a case that wrote
    // its ones after all would show in HighLines below.
    ASSERT_EQ(WriteOnce(running, Bits("00000000")), 0);

    const struct {
        const char* name;
        std::function<DAQmxInt32()> call;
        DAQmxInt32 status;
        const char* detail;
    } cases[] = {
        {"task handle pointer null", [] { return DAQmxCreateTask("x", nullptr); }, -200604, "Parameter: taskHandle"},
        {"lines null", [&] { return DAQmxCreateDOChan(empty, nullptr, "", 1); }, -200604, "Parameter: lines"},
        {"line grouping 2", [&] { return DAQmxCreateDOChan(empty, "Dev1/port1", "", 2); }, -200077,
         "Parameter: lineGrouping\nRequested Value: 2"},
        {"channel added to a running task", [&] { return DAQmxCreateDOChan(running, "Dev1/port1", "", 1); }, -200479,
         "while the task is running"},
        {"write to a task without channels", [&] { return WriteOnce(empty, ones); }, -200478, "no channels"},
        {"data null", [&] { return DAQmxWriteDigitalLines(running, 1, 1, 10.0, 0, nullptr, nullptr, nullptr); },
         -200604, "Parameter: writeArray"},
        {"negative sample count",
         [&] { return DAQmxWriteDigitalLines(running, -1, 1, 10.0, 0, ones.data(), nullptr, nullptr); }, -200077,
         "Parameter: numSampsPerChan\nRequested Value: -1"},
        {"data layout 2", [&] { return DAQmxWriteDigitalLines(running, 1, 1, 10.0, 2, ones.data(), nullptr, nullptr); },
         -200077, "Parameter: dataLayout\nRequested Value: 2"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.call(), test.status);
        EXPECT_TRUE(Contains(nicaiu_sim::LatestErrorText(), test.detail)) << nicaiu_sim::LatestErrorText();
    }
    EXPECT_EQ(HighLines(), std::vector<int>{});
    // Still just empty and running: the create call without a handle pointer left no task behind
    // that nobody could clear.
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 2u);

    // A null task name, assigned name, count output and reserved pointer are all optional.
    DAQmxTaskHandle task = nullptr;
    EXPECT_EQ(DAQmxCreateTask(nullptr, &task), 0);
    EXPECT_EQ(DAQmxCreateDOChan(task, "Dev1/port1/line0", nullptr, 1), 0);
    // Null data is refused above with one sample and accepted here with none, since there is
    // nothing to read.
    EXPECT_EQ(DAQmxWriteDigitalLines(task, 0, 1, -1.0, 0, nullptr, nullptr, nullptr), 0) << "no samples, no data";
}

TEST_F(SimTest, CallsFromSeveralThreadsAreEachCountedAndApplied)
{
    constexpr int kWrites = 2000;
    // The log has to start before the threads do, or calls made earlier would be missing from the
    // exact count below.
    NicaiuSimLogStart();
    std::vector<std::thread> threads;
    // One element per thread, so no two threads write the same int and no lock is needed; the main
    // thread reads them after the joins.
    std::vector<int> failures(3, 0);
    for (int port = 0; port < 3; ++port) {
        // The port is copied because the loop changes it while the threads run; failures is shared
        // by reference and outlives them.
        threads.emplace_back([port, &failures] {
            const std::string lines = "Dev1/port" + std::to_string(port);
            DAQmxTaskHandle task = TaskOn(lines.c_str());
            const auto a = Bits("10101010");
            const auto b = Bits("01010101");
            for (int i = 0; i < kWrites; ++i)
                failures[port] += WriteOnce(task, (i + port) % 2 ? a : b) != 0;
            failures[port] += DAQmxClearTask(task) != 0;
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(failures, std::vector<int>(3, 0));
    // The last write of port p used pattern a when (kWrites - 1 + p) is odd.
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 0), 0x55);
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 1), 0xAA);
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 2), 0x55);
    EXPECT_EQ(NicaiuSimCallCount(NICAIU_SIM_WRITE_DIGITAL_LINES), 3u * kWrites);
    // Each thread makes 2000 writes and three more calls, which create the task, add the channel
    // and clear the task: 3 * 2003 = 6009.
    EXPECT_EQ(NicaiuSimLogCount(), 3u * (kWrites + 3));
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
}

} // namespace
