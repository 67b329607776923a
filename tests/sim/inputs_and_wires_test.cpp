// Input lines and the wires between lines: what a read gives from power-up on and over each
// kind of wiring fault, the statuses of input channels and reads, and how reads are laid out.
#include "sim_test_support.h"

#include <functional>

namespace {

// Two whole ports are joined line by line, so line n of one port meets line n of the other.
constexpr const char* kLoopback = "Dev1/port1=Dev1/port0";

// In all the level texts the character at position n belongs to line n, the reverse of the usual
// way to write a binary number.
struct WiringCase {
    const char* name;
    const char* wires;
    const char* idle;    // what port 0 reads before anything is written
    const char* written; // on port 1, line0 first
    const char* port0;   // what an input task on port 0 then reads
    const char* port1;   // what a meter on port 1 then reads
};

// A line that nothing drives reads 1. With line3 broken, zeros on port 1 therefore read 00010000.
// Where wires 3 and 4 are crossed, a 1 on port 1 line3 arrives on port 0 line4, giving 00001000.
// With inputs 3 and 4 shorted, a 0 on line3 pulls both down, and the loopback carries that back,
// so port 1 also reads 11100111 although 11101111 was written.
const WiringCase kWiringCases[] = {
    {"no wire", "", "11111111", "10100101", "11111111", "10100101"},
    {"loopback", kLoopback, "11111111", "10100101", "10100101", "10100101"},
    {"a broken wire reads the pull-up", "Dev1/port1=Dev1/port0, Dev1/port0/line3=broken", "11111111", "00000000",
     "00010000", "00000000"},
    {"a line stuck low holds its output low too", "Dev1/port1=Dev1/port0,Dev1/port0/line2=low", "11011111", "11111111",
     "11011111", "11011111"},
    {"two wires crossed",
     "Dev1/port1/line0:2=Dev1/port0/line0:2,Dev1/port1/line3:4=Dev1/port0/line4:3,"
     "Dev1/port1/line5:7=Dev1/port0/line5:7",
     "11111111", "00010000", "00001000", "00010000"},
    {"two inputs shorted: low wins", "Dev1/port1=Dev1/port0,Dev1/port0/line3=Dev1/port0/line4", "11111111", "11101111",
     "11100111", "11100111"},
};

TEST_F(SimTest, AnInputReadsWhatItsWireCarriesAtTheTimeOfTheRead)
{
    for (const auto& test : kWiringCases) {
        SCOPED_TRACE(test.name);
        // The reset frees the lines held by the tasks of the row before and drops their levels,
        // without which the idle reading would show old outputs.
        NicaiuSimReset();
        ASSERT_EQ(nicaiu_sim::SetWires(test.wires), "");
        DAQmxTaskHandle input = InputTaskOn("Dev1/port0");
        ASSERT_NE(input, nullptr);
        // This read must come before the first write, as it shows the pull-ups and any line stuck
        // low by itself.
        EXPECT_EQ(ReadOnce(input), test.idle) << "nothing driven yet";
        DAQmxTaskHandle output = TaskOn("Dev1/port1");
        ASSERT_EQ(WriteOnce(output, Bits(test.written)), 0);
        EXPECT_EQ(ReadOnce(input), test.port0);
        EXPECT_EQ(nicaiu_sim::PortText("Dev1", 0), test.port0);
        // Port 1 belongs to the output task, so its level is taken from the simulator and not
        // through an input task.
        EXPECT_EQ(nicaiu_sim::PortText("Dev1", 1), test.port1);
    }
}

TEST_F(SimTest, StatesTellDrivenLevelsFromPullUpsAndAResetKeepsNoDrive)
{
    // Only two lines are wired across, and port 2 gets a line stuck low that no task ever touches.
    ASSERT_EQ(nicaiu_sim::SetWires("Dev1/port1/line0:1=Dev1/port0/line0:1,Dev1/port2/line7=low"), "");
    DAQmxTaskHandle output = TaskOn("Dev1/port1/line0:1");
    ASSERT_EQ(WriteOnce(output, Bits("10")), 0);
    // Here z marks a line that only its pull-up holds high, which a plain read cannot tell from a
    // driven 1.
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 1), "10zzzzzz");
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 0), "10zzzzzz") << "a wire carries the driven level";
    // A line stuck low counts as a held 0, not as z, even without an output on it.
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 2), "zzzzzzz0");
    // Pulled-up lines count as ones in the value, so only line1 is 0: binary 11111101.
    EXPECT_EQ(nicaiu_sim::PortValue("Dev1", 0), 0xFD);

    // Cleared, the task leaves its lines as they were; a new input on them releases them.
    ASSERT_EQ(DAQmxClearTask(output), 0);
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 1), "10zzzzzz");
    DAQmxTaskHandle input = InputTaskOn("Dev1/port1/line1");
    ASSERT_NE(input, nullptr);
    // Only the line taken over as an input is released. Line0 keeps the 1 driven by the task that
    // has been cleared.
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 1), "1zzzzzzz");
    EXPECT_EQ(ReadOnce(input), "1");

    NicaiuSimReset();
    for (int port = 0; port < 3; ++port)
        EXPECT_EQ(nicaiu_sim::PortStates("Dev1", port), "zzzzzzzz") << port;
    EXPECT_EQ(nicaiu_sim::PortText("Dev1", 2), "11111111") << "wires set here go with a reset";

    // The array holds three ports of eight lines. Index 23 is port 2 line7, the line that was
    // stuck low before the reset, so finding it pulled up also shows that its wire is gone.
    DAQmxUInt8 states[24];
    EXPECT_EQ(NicaiuSimGetPortStates("Dev1", 3, states), -200170);
    EXPECT_EQ(NicaiuSimGetPortStates("Dev2", 0, states), -200220);
    EXPECT_EQ(NicaiuSimGetLineStates("Dev1", nullptr), -200604);
    ASSERT_EQ(NicaiuSimGetLineStates("Dev1", states), 0);
    EXPECT_EQ(states[23], NICAIU_SIM_LINE_PULLED_UP);
}

TEST_F(SimTest, MalformedWiresAreRefusedWithAReasonAndTheWiresStay)
{
    // A valid loopback goes in first, so that the refused texts have something to damage.
    ASSERT_EQ(nicaiu_sim::SetWires(kLoopback), "");
    EXPECT_EQ(nicaiu_sim::SetWires("Dev1/port1=Dev2/port0"),
              "wire 1 \"Dev1/port1=Dev2/port0\": \"Dev2/port0\" names no device present");
    char message[8] = "#######";
    EXPECT_EQ(NicaiuSimSetWires(nullptr, message, sizeof message), -1);
    EXPECT_STREQ(message, "no wire");
    // Driving one line and looking at the other port is how the test finds out whether the wires
    // survived both refusals.
    DAQmxTaskHandle output = TaskOn("Dev1/port1/line0");
    ASSERT_EQ(WriteOnce(output, Bits("0")), 0);
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 0), "0zzzzzzz") << "the loopback still holds";
    // The output still drives line0 at this point, so port 0 turning to z can only come from the
    // removed wires.
    ASSERT_EQ(nicaiu_sim::SetWires(" "), "");
    EXPECT_EQ(nicaiu_sim::PortStates("Dev1", 0), "zzzzzzzz") << "an empty text removes every wire";
}

TEST_F(SimTest, InputChannelsAndReadsRefuseWhatTheDriverRefuses)
{
    DAQmxTaskHandle output = TaskOn("Dev1/port1", "output");
    DAQmxTaskHandle input = InputTaskOn("Dev1/port0/line0:3", "input");
    DAQmxTaskHandle empty = nullptr;
    ASSERT_EQ(DAQmxCreateTask("empty", &empty), 0);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(input, nullptr);
    DAQmxUInt8 data[16] = {};
    const auto read = [&](DAQmxTaskHandle task, DAQmxInt32 samples, DAQmxUInt32 fillMode, DAQmxUInt8* array,
                          DAQmxUInt32 size) {
        return DAQmxReadDigitalLines(task, samples, 10.0, fillMode, array, size, nullptr, nullptr, nullptr);
    };
    const auto inputChannel = [&](DAQmxTaskHandle task, const char* lines) {
        return DAQmxCreateDIChan(task, lines, "", DAQmx_Val_ChanForAllLines);
    };

    // Each call is wrapped in a function so that it runs inside the loop, directly before its
    // error text is read. The row order matters little, but every channel attempt on empty has to
    // fail without adding a line, or the later read of a task without channels would get a
    // different status. The small buffer misses by one byte: two samples of four lines need 8 and
    // 7 are offered.
    const struct {
        const char* name;
        std::function<DAQmxInt32()> call;
        DAQmxInt32 status;
        const char* detail;
    } cases[] = {
        {"a port that does not exist", [&] { return inputChannel(empty, "Dev1/port3"); }, -200170,
         "Physical Channel Name: port3"},
        {"a device that does not exist", [&] { return inputChannel(empty, "Dev9/port0"); }, -200220,
         "Device Specified: Dev9"},
        {"a channel in a task that does not exist", [&] { return inputChannel(nullptr, "Dev1/port2"); }, -200088, ""},
        {"input lines an output task holds", [&] { return inputChannel(empty, "Dev1/port1/line7"); }, -50103,
         "Reserved By Task: output"},
        {"output lines an input task holds",
         [&] { return DAQmxCreateDOChan(empty, "Dev1/port0/line2", "", DAQmx_Val_ChanForAllLines); }, -50103,
         "Reserved By Task: input"},
        {"inputs in an output task", [&] { return inputChannel(output, "Dev1/port2"); }, -200559,
         "Create one task for each type of channel."},
        {"a write to an input task", [&] { return WriteOnce(input, Bits("1111")); }, -200459, "no output channels"},
        {"a read of an output task", [&] { return read(output, 1, 0, data, sizeof data); }, -200460,
         "no input channels"},
        {"a read of a task without channels", [&] { return read(empty, 1, 0, data, sizeof data); }, -200478, ""},
        {"a read of a task that does not exist", [&] { return read(nullptr, 1, 0, data, sizeof data); }, -200088, ""},
        {"a buffer too small", [&] { return read(input, 2, 0, data, 7); }, -200229,
         "Required Size in Bytes: 8\nBuffer Size in Bytes: 7"},
        {"no buffer", [&] { return read(input, 1, 0, nullptr, 0); }, -200604, "Parameter: readArray"},
        {"fill mode 2", [&] { return read(input, 1, 2, data, sizeof data); }, -200077, "Parameter: fillMode"},
        {"-2 samples", [&] { return read(input, -2, 0, data, sizeof data); }, -200077, "Parameter: numSampsPerChan"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The call must come first, as the text checked next is that of the thread's latest
        // failure.
        EXPECT_EQ(test.call(), test.status);
        EXPECT_TRUE(Contains(nicaiu_sim::LatestErrorText(), test.detail)) << nicaiu_sim::LatestErrorText();
    }

    DAQmxInt32 samples = -1;
    DAQmxInt32 bytes = -1;
    // The size of 4 is an exact fit for one sample of the four lines, and a timeout of zero is
    // enough because nothing has to be waited for.
    EXPECT_EQ(DAQmxReadDigitalLines(input, DAQmx_Val_Auto, 0.0, 0, data, 4, &samples, &bytes, nullptr), 0)
        << "all there are: one sample of a static task";
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(bytes, 4);
    // Asking for zero samples makes a null array acceptable, while the same array with one sample
    // is refused in the table above.
    EXPECT_EQ(DAQmxReadDigitalLines(input, 0, 0.0, 0, nullptr, 0, &samples, &bytes, nullptr), 0);
    EXPECT_EQ(samples, 0);

    // An unplugged device ends its input tasks as it ends output tasks.
    ASSERT_EQ(NicaiuSimUnplug("Dev1"), 0);
    // The handle outlives the device: reads fail with a status of their own, new channels see the
    // device as absent, and the task can still be cleared.
    EXPECT_EQ(read(input, 1, 0, data, sizeof data), -201003);
    EXPECT_EQ(inputChannel(empty, "Dev1/port2"), -200220);
    ASSERT_EQ(DAQmxClearTask(input), 0);
}

TEST_F(SimTest, ReadsLayTheirBytesOutByChannelOrByScan)
{
    ASSERT_EQ(nicaiu_sim::SetWires("Dev1/port1/line0:1=Dev1/port0/line0:1"), "");
    DAQmxTaskHandle output = TaskOn("Dev1/port1/line0:1");
    ASSERT_EQ(WriteOnce(output, Bits("01")), 0);
    DAQmxTaskHandle input = nullptr;
    ASSERT_EQ(DAQmxCreateTask("", &input), 0);
    // One channel per line makes two channels from this range, and the next call adds a third to
    // the same task, so two samples fill six bytes.
    ASSERT_EQ(DAQmxCreateDIChan(input, "Dev1/port0/line0:1", "", DAQmx_Val_ChanPerLine), 0);
    ASSERT_EQ(DAQmxCreateDIChan(input, "Dev1/port2/line5", "", DAQmx_Val_ChanForAllLines), 0);

    // Channels line0 = 0, line1 = 1 and port2/line5 = 1 (pulled up), two samples each.
    const struct {
        // Grouped by channel, both samples of a channel stand together: 0 0, 1 1, 1 1. Grouped by
        // scan, each sample runs through all three channels before the next begins: 0 1 1, 0 1 1.
        DAQmxUInt32 fillMode;
        std::vector<DAQmxUInt8> bytes;
    } cases[] = {
        {DAQmx_Val_GroupByChannel, {0, 0, 1, 1, 1, 1}},
        {DAQmx_Val_GroupByScanNumber, {0, 1, 1, 0, 1, 1}},
    };
    for (const auto& test : cases) {
        // The filler 9 is no line level, and the vector is two bytes longer than the size passed,
        // so a write beyond the six bytes would show.
        std::vector<DAQmxUInt8> data(8, 9);
        DAQmxInt32 samples = -1;
        DAQmxInt32 bytes = -1;
        ASSERT_EQ(DAQmxReadDigitalLines(input, 2, 10.0, test.fillMode, data.data(), 6, &samples, &bytes, nullptr), 0);
        EXPECT_EQ(samples, 2);
        EXPECT_EQ(bytes, 3);
        EXPECT_EQ(std::vector<DAQmxUInt8>(data.begin(), data.begin() + 6), test.bytes) << test.fillMode;
        EXPECT_EQ(data[6], 9) << "nothing past the samples";
    }
}

} // namespace
