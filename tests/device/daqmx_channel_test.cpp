// The driver's error text on its way to the reason and to standard output: a driver that
// fills the channel's buffer to one short of its end, to its end, past it (cut by the driver,
// as NI's does), or every byte without a terminating zero. The channel runs over a driver
// table of this test's own functions.
#include "daqmx_channel.h"
#include "text_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

constexpr DAQmxInt32 WriteError = -200279;

// What the test driver's GetExtendedErrorInfo answers, and the size it was given.
std::string errorText;
bool terminates = true;
DAQmxUInt32 givenSize = 0;
int taskObject = 0;

DAQmxInt32 DAQMX_CALL CreateTask(const char*, DAQmxTaskHandle* task)
{
    *task = &taskObject;
    return 0;
}
DAQmxInt32 DAQMX_CALL CreateDOChan(DAQmxTaskHandle, const char*, const char*, DAQmxInt32) { return 0; }
DAQmxInt32 DAQMX_CALL WriteDigitalLines(DAQmxTaskHandle, DAQmxInt32, DAQmxUInt32, DAQmxFloat64, DAQmxUInt32,
                                        const DAQmxUInt8[], DAQmxInt32*, DAQmxUInt32*)
{
    return WriteError;
}
DAQmxInt32 DAQMX_CALL EndTask(DAQmxTaskHandle) { return 0; }
DAQmxInt32 DAQMX_CALL GetExtendedErrorInfo(char text[], DAQmxUInt32 size)
{
    givenSize = size;
    if (!terminates) {
        // A driver that writes every byte it is given and no zero.
        for (DAQmxUInt32 i = 0; i < size; ++i)
            text[i] = errorText[i % errorText.size()];
        return 0;
    }
    const std::size_t count = std::min<std::size_t>(errorText.size(), size - 1);
    std::memcpy(text, errorText.data(), count);
    text[count] = '\0';
    return 0;
}

const DaqmxFunctions TestDriver{CreateTask, CreateDOChan, WriteDigitalLines, EndTask, EndTask, GetExtendedErrorInfo};

TEST(DriverErrorText, IsCutInsideTheChannelsBufferAndAgainInTheReason)
{
    const struct {
        std::size_t length;
        bool terminated;
    } cases[] = {{2046, true}, {2047, true}, {2048, true}, {5000, true}, {5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.terminated ? "" : ", without a zero"));
        errorText = Filled(c.length, 'e');
        terminates = c.terminated;
        DaqmxChannel channel;
        Guarded<DeviceErrorReason> reason;
        ASSERT_EQ(channel.Open(TestDriver, reason.inner), 0);

        CaptureStdout();
        EXPECT_EQ(channel.Write(DaqmxChannel::Levels{}, reason.inner), WriteError);
        const std::string printed = GetCapturedStdout();

        // The buffer holds 2048 bytes, its last one the zero.
        const std::string kept = errorText.substr(0, givenSize - 1);
        EXPECT_EQ(givenSize, 2048u);
        EXPECT_EQ(printed, "DAQmx Error: " + kept + "\n");
        EXPECT_TRUE(CutAt(reason.inner.Text(), "NI-DAQmx error -200279 in DAQmxWriteDigitalLines: " + kept,
                          DeviceErrorReason::Capacity - 1));
        EXPECT_TRUE(reason.GuardsIntact());
        EXPECT_FALSE(channel.HoldsTask());
    }
}

} // namespace
