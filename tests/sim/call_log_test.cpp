// The call log: nothing is kept unless asked; records carry each call's arguments and status;
// their text form is the one NICAIU_SIM_LOG prints.
#include "sim_test_support.h"

#include <cstring>

namespace {

// A handle as the log shows it.
std::string Number(DAQmxTaskHandle task) { return std::to_string(reinterpret_cast<std::uintptr_t>(task)); }

// Three states are checked in turn: before a start, after a stop and after a reset. The status of
// the stop calls is left unchecked, because only whether they leave a record matters here.
TEST_F(SimTest, NothingIsRecordedUntilTheLogIsStartedOrAfterItIsStopped)
{
    DAQmxTaskHandle task = TaskOn("Dev1/port1");
    // The task is made before the log starts, so its creation leaves no record. Of the two stop
    // calls that follow, only the one between start and stop may appear.
    NicaiuSimLogStart();
    DAQmxStopTask(task);
    NicaiuSimLogStop();
    DAQmxStopTask(task);
    EXPECT_EQ(nicaiu_sim::CallLogText(), std::vector<std::string>{"DAQmxStopTask(task=" + Number(task) + ") -> 0"});

    NicaiuSimLogClear();
    EXPECT_EQ(NicaiuSimLogCount(), 0u);
    // The log has to be running when the reset comes. Otherwise the empty log after the next stop
    // call would not show that the reset switched recording off.
    NicaiuSimLogStart();
    NicaiuSimReset();
    DAQmxStopTask(task);
    EXPECT_EQ(NicaiuSimLogCount(), 0u) << "a reset empties and stops the log";
    NicaiuSimCallRecord record;
    EXPECT_EQ(NicaiuSimLogRead(0, &record), -1);
    NicaiuSimLogStart();
    // This puts one record at index 0, so the -1 below can only come from the null record pointer
    // and not from an index past the end, as it did above.
    DAQmxStopTask(task);
    EXPECT_EQ(NicaiuSimLogRead(0, nullptr), -1);
}

TEST_F(SimTest, RecordsHoldTheArgumentsAndStatusOfEachCall)
{
    // Started before the task exists, so that the creating call is recorded too. Its record shows
    // the handle the call handed back, not the null that the variable held before.
    NicaiuSimLogStart();
    DAQmxTaskHandle task = nullptr;
    ASSERT_EQ(DAQmxCreateTask("", &task), 0);
    ASSERT_EQ(DAQmxCreateDOChan(task, "Dev1/port1/line0:7", "shutter", DAQmx_Val_ChanForAllLines), 0);
    const auto data = Bits("10100101");
    ASSERT_EQ(DAQmxWriteDigitalLines(task, 1, 1, 10.0, DAQmx_Val_GroupByChannel, data.data(), nullptr, nullptr), 0);
    // The 2 is no valid level, so the write is refused. Its record must still carry the data as
    // passed, with the 2 at the end, next to the negative status.
    ASSERT_EQ(WriteOnce(task, Bits("10100102"), 0), -200562);
    ASSERT_EQ(DAQmxStopTask(task), 0);
    ASSERT_EQ(DAQmxClearTask(task), 0);
    char text[2048];
    DAQmxGetExtendedErrorInfo(text, sizeof text);

    // The task is already cleared here. Its handle serves only as a number for the expected text
    // and must not be passed to the driver again.
    const std::string handle = Number(task);
    const std::vector<std::string> expected = {
        "DAQmxCreateTask(taskName=\"\", taskHandle=" + handle + ") -> 0",
        "DAQmxCreateDOChan(task=" + handle +
            ", lines=\"Dev1/port1/line0:7\", nameToAssignToLines=\"shutter\", lineGrouping=1) -> 0",
        "DAQmxWriteDigitalLines(task=" + handle +
            ", numSampsPerChan=1, autoStart=1, timeout=10, dataLayout=0, writeArray={1,0,1,0,0,1,0,1}) -> 0",
        "DAQmxWriteDigitalLines(task=" + handle +
            ", numSampsPerChan=1, autoStart=0, timeout=10, dataLayout=0, writeArray={1,0,1,0,0,1,0,2}) -> -200562",
        "DAQmxStopTask(task=" + handle + ") -> 0",
        "DAQmxClearTask(task=" + handle + ") -> 0",
        "DAQmxGetExtendedErrorInfo(bufferSize=2048) -> 0",
    };
    EXPECT_EQ(nicaiu_sim::CallLogText(), expected);

    const auto log = nicaiu_sim::CallLog();
    // The checks below index records 1, 2 and 5, so a log of another size has to end the test
    // here.
    ASSERT_EQ(log.size(), expected.size());
    const NicaiuSimCallRecord& write = log[2];
    EXPECT_EQ(write.function, NICAIU_SIM_WRITE_DIGITAL_LINES);
    EXPECT_EQ(write.task, reinterpret_cast<std::uintptr_t>(task));
    // A write takes no line names as an argument, so the record gets them from the task it was
    // given.
    EXPECT_STREQ(write.lines, "Dev1/port1/line0:7") << "the task's lines";
    EXPECT_EQ(write.dataCount, 8u);
    EXPECT_EQ(std::vector<DAQmxUInt8>(write.data, write.data + 8), data);
    EXPECT_EQ(write.timeout, 10.0);
    EXPECT_EQ(write.numSampsPerChan, 1);
    EXPECT_EQ(write.status, 0);
    EXPECT_STREQ(log[5].lines, "Dev1/port1/line0:7") << "clearing records the lines the task had";
    EXPECT_STREQ(log[1].name, "shutter");
}

TEST_F(SimTest, RecordTextShowsNullArgumentsEscapesTextsAndShortensLongData)
{
    DAQmxTaskHandle task = TaskOn("Dev1/port0");
    NicaiuSimLogStart();
    DAQmxCreateTask(nullptr, nullptr);
    DAQmxCreateDOChan(nullptr, nullptr, nullptr, 7);
    // One text holds all three characters that need escaping: the quote becomes \", the newline
    // \x0a and the backslash \\. The expected literal below doubles the backslashes once more for
    // C++.
    DAQmxCreateDOChan(task, "Dev1/\"port\"\n\\", "", 0);
    DAQmxWriteDigitalLines(task, 1, 1, -1.0, 1, nullptr, nullptr, nullptr);
    // 20 samples for 8 lines make 160 values. The text form prints the first 64 and counts the
    // rest, 160 - 64 = 96, as "+96 more".
    std::vector<DAQmxUInt8> longData(20 * 8, 1);
    DAQmxWriteDigitalLines(task, 20, 1, 0.25, 0, longData.data(), nullptr, nullptr);
    DAQmxGetExtendedErrorInfo(nullptr, 0);

    const auto text = nicaiu_sim::CallLogText();
    ASSERT_EQ(text.size(), 6u);
    EXPECT_EQ(text[0], "DAQmxCreateTask(taskName=NULL, taskHandle=NULL) -> -200604");
    EXPECT_EQ(text[1], "DAQmxCreateDOChan(task=NULL, lines=NULL, nameToAssignToLines=NULL, lineGrouping=7) -> -200088");
    EXPECT_EQ(text[2], "DAQmxCreateDOChan(task=" + Number(task) +
                           ", lines=\"Dev1/\\\"port\\\"\\x0a\\\\\", nameToAssignToLines=\"\", "
                           "lineGrouping=0) -> -200170");
    EXPECT_EQ(text[3], "DAQmxWriteDigitalLines(task=" + Number(task) +
                           ", numSampsPerChan=1, autoStart=1, timeout=-1, dataLayout=1, "
                           "writeArray=NULL) -> -200604");
    // The list starts with one "1" and the loop appends 63 more, each with its comma in front,
    // which gives 64 values and no trailing comma.
    const std::string ones64 = [] {
        std::string ones = "1";
        for (int i = 1; i < 64; ++i)
            ones += ",1";
        return ones;
    }();
    EXPECT_EQ(text[4], "DAQmxWriteDigitalLines(task=" + Number(task) +
                           ", numSampsPerChan=20, autoStart=1, timeout=0.25, dataLayout=0, "
                           "writeArray={" +
                           ones64 + ",+96 more}) -> 0");
    // Only the text is shortened; the record still counts all 160 values.
    EXPECT_EQ(nicaiu_sim::CallLog()[4].dataCount, 160u);
    // With no buffer and size 0 the call answers the size needed: the length of the latest error
    // text plus one for the terminating zero. The successful write before it has not emptied that
    // text.
    EXPECT_EQ(text[5], "DAQmxGetExtendedErrorInfo(errorString=NULL, bufferSize=0) -> " +
                           std::to_string(nicaiu_sim::LatestErrorText().size() + 1));
}

TEST_F(SimTest, RecordsOfInputChannelsAndReadsShowTheirArgumentsAndTheLevelsRead)
{
    DAQmxTaskHandle task = nullptr;
    ASSERT_EQ(DAQmxCreateTask("", &task), 0);
    NicaiuSimLogStart();
    ASSERT_EQ(DAQmxCreateDIChan(task, "Dev1/port0/line0:3", "in", DAQmx_Val_ChanForAllLines), 0);
    // Setting the wires is no driver call and leaves no record, so the reads stay at indexes 1 and
    // 2. The empty string returned means that the wiring text was accepted.
    ASSERT_EQ(nicaiu_sim::SetWires("Dev1/port0/line1=low"), "");
    DAQmxUInt8 data[8] = {};
    ASSERT_EQ(DAQmxReadDigitalLines(task, 2, 5.0, DAQmx_Val_GroupByScanNumber, data, 8, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(DAQmxReadDigitalLines(task, 1, 5.0, DAQmx_Val_GroupByChannel, nullptr, 0, nullptr, nullptr, nullptr),
              -200604);

    const std::string handle = Number(task);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(nicaiu_sim::CallLogText(),
              (std::vector<std::string>{
                  "DAQmxCreateDIChan(task=" + handle +
                      ", lines=\"Dev1/port0/line0:3\", nameToAssignToLines=\"in\", lineGrouping=1) -> 0",
                  "DAQmxReadDigitalLines(task=" + handle +
                      ", numSampsPerChan=2, timeout=5, fillMode=1, arraySizeInBytes=8, readArray={1,0,1,1,1,0,1,1}) "
                      "-> 0",
                  "DAQmxReadDigitalLines(task=" + handle +
                      ", numSampsPerChan=1, timeout=5, fillMode=0, arraySizeInBytes=0, readArray=NULL) -> -200604",
              }));
    EXPECT_EQ(NicaiuSimCallCount(NICAIU_SIM_CREATE_DI_CHAN), 1u);
    // The refused read with the null array counts as well.
    EXPECT_EQ(NicaiuSimCallCount(NICAIU_SIM_READ_DIGITAL_LINES), 2u);
    EXPECT_STREQ(nicaiu_sim::CallLog()[1].lines, "Dev1/port0/line0:3") << "the task's lines";
}

TEST_F(SimTest, FormattedRecordIsCutToTheBufferAndReportsItsFullLength)
{
    DAQmxTaskHandle task = TaskOn("Dev1/port0");
    NicaiuSimLogStart();
    DAQmxStopTask(task);
    NicaiuSimCallRecord record;
    ASSERT_EQ(NicaiuSimLogRead(0, &record), 0);
    const std::string full = "DAQmxStopTask(task=" + Number(task) + ") -> 0";
    char buffer[12];
    // The fill makes a write past the given size visible and leaves no stray zero that could pass
    // for the terminator.
    std::memset(buffer, '#', sizeof buffer);
    // Of the 8 bytes allowed, 7 hold text ("DAQmxSt") and the last holds the zero, so buffer[8]
    // must keep its fill. The result is the uncut length, which lets a caller see that the text
    // was cut.
    EXPECT_EQ(NicaiuSimFormatRecord(&record, buffer, 8), full.size());
    EXPECT_EQ(std::string(buffer), full.substr(0, 7));
    EXPECT_EQ(buffer[8], '#');
    // A null buffer of size 0 only measures, so a caller can ask for the length first and then
    // allocate one byte more.
    EXPECT_EQ(NicaiuSimFormatRecord(&record, nullptr, 0), full.size());
    // The buffer still holds the cut text from above, so finding it empty afterwards shows that a
    // null record clears it and does not leave old text behind.
    EXPECT_EQ(NicaiuSimFormatRecord(nullptr, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
}

} // namespace
