// Physical-channel texts: which lines a text names and in which order the bytes of a write
// reach them, and the statuses for texts that name no line of a present device.
#include "sim_test_support.h"

namespace {

// The order of the lines matters as much as the set. In Dev1/port2/line7:4 the range runs
// downwards, so byte 0 belongs to 2 * 8 + 7 = 23 and byte 3 to 20.
struct LinesCase {
    const char* text;
    std::vector<int> lines; // port * 8 + line, in data order
};

// A port without a line part stands for its eight lines from line0 up. Parts joined by commas keep
// the order of the text, even when a higher port comes first, and neither letter case nor spaces
// around a comma change the result.
const LinesCase kLinesCases[] = {
    {"Dev1/port1/line0:7", {8, 9, 10, 11, 12, 13, 14, 15}},
    {"Dev1/port1", {8, 9, 10, 11, 12, 13, 14, 15}},
    {"Dev1/port0/line3", {3}},
    {"Dev1/port2/line7:4", {23, 22, 21, 20}},
    {"Dev1/port0/line5:5", {5}},
    {"dev1/PORT2/Line0", {16}},
    {"Dev1/port0/line1, Dev1/port2/line6:7 ,Dev1/port1/line0", {1, 22, 23, 8}},
    {"Dev1/port2,Dev1/port0", {16, 17, 18, 19, 20, 21, 22, 23, 0, 1, 2, 3, 4, 5, 6, 7}},
};

// Sets one byte at a time to 1 and expects exactly one line to go high, so a swapped pair of lines
// shows up, which a write of all ones would hide.
TEST_F(SimTest, EachByteOfAWriteDrivesTheLineItsPlaceInTheTextNames)
{
    for (const auto& test : kLinesCases) {
        SCOPED_TRACE(test.text);
        NicaiuSimReset();
        NicaiuSimLogStart();
        DAQmxTaskHandle task = TaskOn(test.text);
        ASSERT_NE(task, nullptr) << nicaiu_sim::LatestErrorText();
        for (std::size_t i = 0; i < test.lines.size(); ++i) {
            std::vector<DAQmxUInt8> oneHot(test.lines.size(), 0);
            oneHot[i] = 1;
            ASSERT_EQ(WriteOnce(task, oneHot), 0);
            EXPECT_EQ(HighLines(), std::vector<int>{test.lines[i]}) << "byte " << i;
        }
        // One sample takes exactly one byte per line.
        const auto log = nicaiu_sim::CallLog();
        // The log is copied before DAQmxClearTask so that its last entry belongs to a write. An
        // empty log ends the test here, since back() needs an entry.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().dataCount, test.lines.size());
        EXPECT_EQ(DAQmxClearTask(task), 0);
    }
}

struct BadTextCase {
    const char* text;
    DAQmxInt32 status;
    // The newlines at both ends of a detail pin the whole line, so Dev7 would not match Dev77.
    const char* detail; // a line the extended error text must hold
};

// -200220 means that what stands before the first slash is no present device, -200170 that the
// rest names no line of it (or that the text is empty), and -200489 that a line is named twice,
// even if once through its whole port. One bad part refuses the whole text, as Dev2 does after a
// good Dev1 part.
const BadTextCase kBadTextCases[] = {
    {"Dev7/port1/line0:7", -200220, "\nDevice Specified: Dev7\n"},
    {"port1/line0", -200220, "\nDevice Specified: port1\n"},
    {"/port1", -200220, "\nDevice Specified: \n"},
    {"Dev1/port0/line0,Dev2/port0/line0", -200220, "\nDevice Specified: Dev2\n"},
    {"", -200170, "\nPhysical Channel Name: \n"},
    {"Dev1", -200170, "\nDevice: Dev1\nPhysical Channel Name: \n"},
    {"Dev1/", -200170, "\nPhysical Channel Name: \n"},
    {"Dev1/port3", -200170, "\nPhysical Channel Name: port3\n"},
    {"Dev1/port1/line8", -200170, "\nPhysical Channel Name: port1/line8\n"},
    {"Dev1/port1/line0:8", -200170, "\nPhysical Channel Name: port1/line0:8\n"},
    {"Dev1/port1/line", -200170, "\nPhysical Channel Name: port1/line\n"},
    {"Dev1/port1/line0:", -200170, "\nPhysical Channel Name: port1/line0:\n"},
    {"Dev1/port1/line-1", -200170, "\nPhysical Channel Name: port1/line-1\n"},
    {"Dev1/port1/line99999999999999999999", -200170, "line99999999999999999999"},
    {"Dev1/port1/line0/x", -200170, "\nPhysical Channel Name: port1/line0/x\n"},
    {"Dev1//line0", -200170, "\nPhysical Channel Name: /line0\n"},
    {"Dev1/port1,", -200170, "\nPhysical Channel Name: Dev1/port1,\n"},
    {"Dev1/ai0", -200170, "\nPhysical Channel Name: ai0\n"},
    {"Dev1/port1/line0,Dev1/port1/line0", -200489, "\nPhysical Channel Name: port1/line0\n"},
    {"Dev1/port1,Dev1/port1/line3", -200489, "\nPhysical Channel Name: port1/line3\n"},
};

TEST_F(SimTest, TextsNamingNoLineOfAPresentDeviceFailAndAddNothing)
{
    for (const auto& test : kBadTextCases) {
        SCOPED_TRACE(test.text);
        DAQmxTaskHandle task = nullptr;
        ASSERT_EQ(DAQmxCreateTask("", &task), 0);
        EXPECT_EQ(DAQmxCreateDOChan(task, test.text, "", DAQmx_Val_ChanForAllLines), test.status);
        const std::string text = nicaiu_sim::LatestErrorText();
        EXPECT_TRUE(Contains(text, test.detail)) << text;
        EXPECT_TRUE(Contains(text, "\n\nStatus Code: " + std::to_string(test.status))) << text;
        // Nothing was added: the task has no channel and holds no line.
        EXPECT_EQ(WriteOnce(task, Bits("0")), -200478);
        // Made while the refused task still exists, because clearing that task first could release
        // a line it had wrongly kept.
        DAQmxTaskHandle other = TaskOn("Dev1/port0,Dev1/port1,Dev1/port2");
        EXPECT_NE(other, nullptr) << nicaiu_sim::LatestErrorText();
        DAQmxClearTask(other);
        DAQmxClearTask(task);
    }
}

TEST_F(SimTest, ChannelPerLineTakesTheSameTextsAsOneChannelForAllLines)
{
    DAQmxTaskHandle task = nullptr;
    ASSERT_EQ(DAQmxCreateTask("", &task), 0);
    ASSERT_EQ(DAQmxCreateDOChan(task, "Dev1/port2/line7:6", "", DAQmx_Val_ChanPerLine), 0);
    EXPECT_EQ(DAQmxCreateDOChan(task, "Dev9/port0", "", DAQmx_Val_ChanPerLine), -200220);
    EXPECT_EQ(DAQmxCreateDOChan(task, "Dev1/port2/line0:8", "", DAQmx_Val_ChanPerLine), -200170);
    // Two bytes still make a full sample, so neither refused channel added a line. The first byte
    // belongs to line7, the first line of the range 7:6, hence 2 * 8 + 7 = 23.
    ASSERT_EQ(WriteOnce(task, Bits("10")), 0);
    EXPECT_EQ(HighLines(), std::vector<int>{23});
}

} // namespace
