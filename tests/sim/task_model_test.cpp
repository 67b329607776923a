// The simulator's task model alone, without the call frame: each request's status and the
// error text of a refusal, and the levels it reports to its watcher, over two devices.
#include "device_model.h"
#include "task_model.h"

#include <gtest/gtest.h>

#include <functional>

namespace nicaiu {
namespace {

// Keeps every notice of the levels.
class LevelHistory : public LevelWatcher {
public:
    // The list is copied whole, so each notice keeps the levels as they stood then, whatever the
    // model does to its own list later.
    void LevelsChanged(const std::vector<std::uint8_t>& levels) override { notices.push_back(levels); }
    std::vector<std::vector<std::uint8_t>> notices;
};

// A task named name with one channel for all lines; its id, or 0 when refused.
std::uint64_t TaskOn(TaskModel& model, const char* lines, const char* name = "")
{
    std::uint64_t id = 0;
    // The || stops at the first refusal, so AddChannel is only asked with an id that CreateTask
    // accepted. A task whose channel is refused is not cleared here.
    if (model.CreateTask(name, &id) != 0 ||
        model.AddChannel(id, lines, DAQmx_Val_ChanForAllLines, TaskModel::Direction::Output) != 0)
        return 0;
    return id;
}

// One sample for a whole port, one byte per line. The cases that use it write a single sample to 8
// lines; more lines or samples would need a longer array.
const DAQmxUInt8 kHigh[8] = {1, 1, 1, 1, 1, 1, 1, 1};

TEST(TaskModel, RequestsAnswerWithTheirStatusAndARefusalWithItsText)
{
    // Each request builds the state it needs and returns only the status of its last call, so the
    // calls before it go unchecked.
    const struct {
        const char* name;
        std::function<DAQmxInt32(TaskModel&)> request;
        DAQmxInt32 status;
        std::string text; // of the refusal
    } cases[] = {
        {"a write to port 1", [](TaskModel& m) { return m.Write(TaskOn(m, "Dev1/port1"), 1, true, 0, kHigh); }, 0, ""},
        {"a task name taken, whatever its case",
         [](TaskModel& m) {
             // The refusal repeats the name as asked for, A, and not the a that already holds it.
             std::uint64_t id = 0;
             m.CreateTask("a", &id);
             return m.CreateTask("A", &id);
         },
         -200089,
         "Task cannot be created, because a task with the same name already exists.\nTask Name Requested: A\n\n"
         "Status Code: -200089"},
        {"a line held by another task",
         [](TaskModel& m) {
             TaskOn(m, "Dev2/port1/line0:3", "first");
             std::uint64_t id = 0;
             m.CreateTask("second", &id);
             return m.AddChannel(id, "dev2/port1/line3", DAQmx_Val_ChanPerLine, TaskModel::Direction::Output);
         },
         -50103,
         "The specified resource is reserved. The operation could not be completed as specified.\nDevice: Dev2\n"
         "Physical Channel Name: port1/line3\nReserved By Task: first\n\nTask Name: second\n\nStatus Code: -50103"},
        {"a write to a task of an unplugged device",
         [](TaskModel& m) {
             // The channel must exist before the unplug, since an absent device takes no new one.
             // Unplug goes by position in the model's device list: 0 is Dev1.
             const auto id = TaskOn(m, "Dev1/port1", "shutter");
             m.Unplug(0);
             return m.Write(id, 1, true, 0, kHigh);
         },
         -201003, "Device cannot be accessed.\nDevice Specified: Dev1\n\nTask Name: shutter\n\nStatus Code: -201003"},
        {"a write to a task on the other device",
         [](TaskModel& m) {
             // The counterpart of the case before: the same device goes away, but this task's
             // lines are on Dev2, so its write still succeeds.
             const auto id = TaskOn(m, "Dev2/port1", "shutter");
             m.Unplug(0);
             return m.Write(id, 1, true, 0, kHigh);
         },
         0, ""},
        {"a level that is no level",
         [](TaskModel& m) {
             // With one sample over line5:6, data[0] belongs to line5 and data[1] to line6, which
             // is why the 7 is reported for line6 at sample 0. The task has no name, so the text
             // shows a made-up one.
             const DAQmxUInt8 data[2] = {1, 7};
             return m.Write(TaskOn(m, "Dev1/port2/line5:6"), 1, true, 0, data);
         },
         -200562,
         "Data written to a digital line must be 0 or 1.\nPhysical Channel Name: Dev1/port2/line6\nSample Index: 0\n"
         "Value Written: 7\n\nTask Name: _unnamedTask<0>\n\nStatus Code: -200562"},
        {"a stop of a task cleared",
         [](TaskModel& m) {
             const auto id = TaskOn(m, "Dev1/port1");
             std::optional<TaskModel::Task> released;
             m.Clear(id, released);
             return m.Stop(id);
         },
         -200088, "Task specified is invalid or does not exist.\n\nStatus Code: -200088"},
        {"an unplugged device looked up",
         [](TaskModel& m) {
             // Being in the model's device list is not enough to be found; the device must also be
             // present. No task is involved, so the text has no Task Name part.
             std::size_t index = 0;
             m.Unplug(1);
             return m.FindPresentDevice("Dev2", index);
         },
         -200220, "Device identifier is invalid.\nDevice Specified: Dev2\n\nStatus Code: -200220"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new model for each case keeps an unplug or a held line from reaching the next one.
        TaskModel model({"Dev1", "Dev2"});
        EXPECT_EQ(test.request(model), test.status);
        if (test.status != 0) {
            EXPECT_EQ(ErrorText(model.LastFailure()), test.text);
        }
    }
}

// The steps build on one another: the task written to first is the one that loses its device, is
// cleared, and then leaves its lines to a new task.
TEST(TaskModel, TheWatcherSeesEverySampleAndAnUnpluggedDeviceKeepsNoLevel)
{
    // Declared before the model that holds its address, so it is destroyed after it.
    LevelHistory history;
    TaskModel model({"Dev1", "Dev2"}, &history);
    const auto id = TaskOn(model, "Dev2/port0/line0:1");
    ASSERT_NE(id, 0u);
    // Two samples of two lines, grouped by scan: (1, 0) then (0, 1).
    const DAQmxUInt8 data[4] = {1, 0, 0, 1};
    // Two samples in one write must give two notices, one per sample; the indexing below relies on
    // that count.
    ASSERT_EQ(model.Write(id, 2, true, DAQmx_Val_GroupByScanNumber, data), 0);
    ASSERT_EQ(history.notices.size(), 2u);
    // Dev1's 24 lines come first, so index 24 is line0 of Dev2's port 0 and index 25 is line1.
    EXPECT_EQ(history.notices[0][24], 1);
    EXPECT_EQ(history.notices[0][25], 0);
    EXPECT_EQ(history.notices[1][24], 0);
    EXPECT_EQ(history.notices[1][25], 1);

    // The first call brings the third notice, and the repeated one must bring none.
    model.Unplug(1);
    model.Unplug(1);
    ASSERT_EQ(history.notices.size(), 3u) << "a second unplug changes nothing";
    EXPECT_EQ(model.PresentDeviceNames(), "Dev1");
    for (int line = 24; line < 48; ++line)
        EXPECT_EQ(model.Levels()[line], kLevelGone) << line;
    // Clearing works on a task whose device is gone, and released then tells which lines it had
    // and which device it lost.
    std::optional<TaskModel::Task> released;
    EXPECT_EQ(model.Clear(id, released), 0);
    ASSERT_TRUE(released);
    EXPECT_EQ(released->linesText, "Dev2/port0/line0:1");
    EXPECT_EQ(released->lostDevice, "Dev2");

    model.Replug(1);
    EXPECT_EQ(model.PresentDeviceNames(), "Dev1, Dev2");
    EXPECT_EQ(model.Levels(), std::vector<std::uint8_t>(48, kLevelPulledUp)) << "back as at power-up";
    EXPECT_NE(TaskOn(model, "Dev2/port0/line0:1"), 0u) << "the lines are free";
}

} // namespace
} // namespace nicaiu
