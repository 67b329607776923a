// A device unplugged and plugged in again: what every call gives while it is away, the levels
// of its lines, tasks from before the removal staying dead, new tasks working, and a reset.
#include "sim_test_support.h"

#include <functional>

namespace {

// The answer of a task that had lines on the device when it went away. The next status is for a
// device name that is looked up and not found among those present.
constexpr DAQmxInt32 kDeviceCannotBeAccessed = -201003;
constexpr DAQmxInt32 kDeviceInvalid = -200220;

// Write, stop and a further channel all give this same text: it depends on the task and its lost
// device, not on the call made.
const std::string kOldTaskLost =
    "Device cannot be accessed.\nDevice Specified: Dev1\n\nTask Name: old\n\nStatus Code: -201003";

// A task "old" driving port 1 high and low, and a task "idle" with no channel, both made
// before Dev1 is pulled out.
class SimUnplugTest : public SimTest {
protected:
    // The order matters: the tasks need Dev1 present to be made and written to, so the unplug
    // comes last. Every test of this fixture thus starts with the device away.
    void SetUp() override
    {
        SimTest::SetUp();
        old = TaskOn("Dev1/port1/line0:7", "old");
        ASSERT_NE(old, nullptr);
        ASSERT_EQ(WriteOnce(old, Bits("10100101")), 0);
        ASSERT_EQ(DAQmxCreateTask("idle", &idle), 0);
        ASSERT_EQ(NicaiuSimUnplug("Dev1"), 0);
    }

    DAQmxTaskHandle old = nullptr;
    DAQmxTaskHandle idle = nullptr;
};

TEST_F(SimUnplugTest, WhileTheDeviceIsAwayEveryCallThatTouchesItFails)
{
    // Made while Dev1 is away, unlike idle, to show that the age of a task without lines makes no
    // difference to its refusal.
    DAQmxTaskHandle fresh = nullptr;
    ASSERT_EQ(DAQmxCreateTask("fresh", &fresh), 0) << "a task without channels touches no device";

    // The cases run in order on the same three tasks with no reset between them. Calls on old fail
    // because the task is dead; calls on fresh and idle fail because the device name is not found,
    // and leave both without a channel.
    const struct {
        const char* name;
        std::function<DAQmxInt32()> call;
        DAQmxInt32 status;
        std::string text;
    } cases[] = {
        {"write to a task on it", [&] { return WriteOnce(old, Bits("11111111")); }, kDeviceCannotBeAccessed,
         kOldTaskLost},
        {"write without auto start", [&] { return WriteOnce(old, Bits("11111111"), 0); }, kDeviceCannotBeAccessed,
         kOldTaskLost},
        {"stop a task on it", [&] { return DAQmxStopTask(old); }, kDeviceCannotBeAccessed, kOldTaskLost},
        {"another channel in a task on it",
         [&] { return DAQmxCreateDOChan(old, "Dev1/port0", "", DAQmx_Val_ChanForAllLines); }, kDeviceCannotBeAccessed,
         kOldTaskLost},
        {"a channel on it in a new task",
         [&] { return DAQmxCreateDOChan(fresh, "dev1/port2/line3", "", DAQmx_Val_ChanPerLine); }, kDeviceInvalid,
         "Device identifier is invalid.\nDevice Specified: Dev1\n\nTask Name: fresh\n\nStatus Code: -200220"},
        {"a channel on it in a task made before",
         [&] { return DAQmxCreateDOChan(idle, "Dev1/port1/line0:7", "", DAQmx_Val_ChanForAllLines); }, kDeviceInvalid,
         "Device identifier is invalid.\nDevice Specified: Dev1\n\nTask Name: idle\n\nStatus Code: -200220"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.call(), test.status);
        // Read straight after the call, since the text belongs to the latest error and the next
        // case replaces it.
        EXPECT_EQ(nicaiu_sim::LatestErrorText(), test.text);
    }

    EXPECT_EQ(DAQmxStopTask(idle), 0) << "a task with no line on the device lives on";
    EXPECT_EQ(DAQmxClearTask(old), 0) << "a dead task can still be cleared";
    // Three tasks were made, old, idle and fresh, and one was cleared. Being dead does not take a
    // task out of the count; clearing it does.
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 2u);
    EXPECT_EQ(DAQmxClearTask(old), -200088);
}

TEST_F(SimUnplugTest, LinesOfTheDeviceKeepNoLevelAndComeBackAsAtPowerUp)
{
    DAQmxUInt8 levels[24];
    // 7 is no level, so any entry the call leaves unwritten shows up in the comparison with zeros.
    std::fill(std::begin(levels), std::end(levels), 7);
    // The query succeeds for an absent device and gives 0 for each line. Only the port states, x
    // in the check below, tell a line without a level from a low one.
    EXPECT_EQ(NicaiuSimGetLineLevels("Dev1", levels), 0);
    EXPECT_EQ(std::vector<DAQmxUInt8>(std::begin(levels), std::end(levels)), std::vector<DAQmxUInt8>(24, 0));
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 1), "xxxxxxxx");

    ASSERT_EQ(NicaiuSimReplug("Dev1"), 0);
    // Port 1 was driven before the removal and the other two were not, yet all three must come
    // back undriven.
    for (int port = 0; port < 3; ++port)
        EXPECT_EQ(nicaiu_sim::PortStates("Dev1", port), "zzzzzzzz") << "the old levels do not come back";
    // An undriven line reads high, so eight z lines give 0xFF.
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 1), 0xFF);
}

TEST_F(SimUnplugTest, ATaskFromBeforeTheRemovalStaysDeadAfterTheReturnWhileNewTasksWork)
{
    ASSERT_EQ(NicaiuSimReplug("Dev1"), 0);
    // The device is present again here, so this refusal comes from the task's own state and not
    // from the device's.
    EXPECT_EQ(WriteOnce(old, Bits("11111111")), kDeviceCannotBeAccessed);
    EXPECT_EQ(nicaiu_sim::LatestErrorText(), kOldTaskLost);
    EXPECT_EQ(DAQmxStopTask(old), kDeviceCannotBeAccessed);

    // The dead task gave its lines up: a new task takes them while the old one is not cleared.
    DAQmxTaskHandle fresh = TaskOn("Dev1/port1/line0:7", "fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(WriteOnce(fresh, Bits("11000011")), 0);
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 1), 0xC3);
    EXPECT_EQ(WriteOnce(old, Bits("11111111")), kDeviceCannotBeAccessed);
    // Had the refused write reached the lines, the port would read 0xFF.
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 1), 0xC3);

    // Clearing the dead task leaves the new task's lines with the new task.
    EXPECT_EQ(DAQmxClearTask(old), 0);
    // One line of the eight is enough to test who holds them: the request is refused as reserved
    // because fresh still has line0. If clearing old had freed its former lines, it would succeed.
    DAQmxTaskHandle third = nullptr;
    ASSERT_EQ(DAQmxCreateTask("third", &third), 0);
    EXPECT_EQ(DAQmxCreateDOChan(third, "Dev1/port1/line0", "", DAQmx_Val_ChanForAllLines), -50103);

    // A task that had no line on the device when it went away never died.
    EXPECT_EQ(DAQmxCreateDOChan(idle, "Dev1/port0", "", DAQmx_Val_ChanForAllLines), 0);
    // Only the first character is 1, and it stands for line0, the lowest bit, hence 0x01.
    EXPECT_EQ(WriteOnce(idle, Bits("10000000")), 0);
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 0), 0x01);
}

TEST_F(SimUnplugTest, AReplugOfAPresentDeviceChangesNothingAndASecondUnplugKillsOnlyLiveTasks)
{
    // Undoes the unplug of SetUp, so that fresh can be made on a present device.
    ASSERT_EQ(NicaiuSimReplug("Dev1"), 0);
    DAQmxTaskHandle fresh = TaskOn("Dev1/port2", "fresh");
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(WriteOnce(fresh, Bits("11111111")), 0);
    EXPECT_EQ(NicaiuSimReplug("Dev1"), 0);
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 2), 0xFF) << "plugging in a device that is there does nothing";

    EXPECT_EQ(NicaiuSimUnplug("Dev1"), 0);
    EXPECT_EQ(NicaiuSimUnplug("Dev1"), 0) << "pulling out a device that is away does nothing";
    EXPECT_EQ(WriteOnce(fresh, Bits("11111111")), kDeviceCannotBeAccessed);
    // The blank lines on both sides tie the match to the complete name, so a longer name that
    // contains fresh would not pass.
    EXPECT_TRUE(Contains(nicaiu_sim::LatestErrorText(), "\n\nTask Name: fresh\n\n"));
}

// Runs on the plain fixture, where Dev1 is present and no task exists yet.
TEST_F(SimTest, UnplugAndReplugRefuseUnknownDevicesAndNull)
{
    // Both functions take a name and return a status, so one loop holds them to the same rules: an
    // empty name counts as an unknown device, while null has a status of its own.
    const std::function<DAQmxInt32(const char*)> calls[] = {NicaiuSimUnplug, NicaiuSimReplug};
    for (const auto& call : calls) {
        EXPECT_EQ(call("Dev2"), kDeviceInvalid);
        EXPECT_EQ(call(""), kDeviceInvalid);
        EXPECT_EQ(call(nullptr), -200604);
    }
    // Must stay ahead of TaskOn below, which creates a task and would raise the count.
    EXPECT_EQ(NicaiuSimCallCount(NICAIU_SIM_CREATE_TASK), 0u);
    EXPECT_NE(TaskOn("Dev1/port0"), nullptr) << "Dev1 is still there";
}

TEST_F(SimUnplugTest, AResetReturnsEveryDevice)
{
    // The reset also drops old and idle, so their handles are not used after this point.
    NicaiuSimReset();
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
    DAQmxTaskHandle task = TaskOn("Dev1/port1/line0:7");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(WriteOnce(task, Bits("00001111")), 0);
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 1), 0xF0);
}

} // namespace
