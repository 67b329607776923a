// DAQmxGetExtendedErrorInfo: the latest error of the calling thread in the driver's layout,
// cut to any buffer and always terminated.
#include "sim_test_support.h"

#include <cstring>
#include <thread>

namespace {

// The tests take strlen of this text for their size arithmetic, so it must match the driver's text
// exactly, with no newline after the status code. The fixture's task is created with an empty
// name, yet it shows here under a generated one.
const char kUnknownDeviceText[] =
    "Device identifier is invalid.\nDevice Specified: Dev7\n\nTask Name: _unnamedTask<0>\n\nStatus Code: -200220";

// Each test starts with a failed call already recorded on its own thread, and with a live task
// that has no channel yet.
class ErrorText : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_EQ(DAQmxCreateTask("", &task), 0);
        ASSERT_EQ(DAQmxCreateDOChan(task, "Dev7/port1/line0:7", "", DAQmx_Val_ChanForAllLines), -200220);
    }

    DAQmxTaskHandle task = nullptr;
};

TEST_F(ErrorText, GivesTheLatestErrorInTheDriversLayout)
{
    EXPECT_EQ(nicaiu_sim::LatestErrorText(), kUnknownDeviceText);
    // A later success leaves the explanation of the failure in place.
    ASSERT_EQ(DAQmxCreateDOChan(task, "Dev1/port1/line0:7", "", DAQmx_Val_ChanForAllLines), 0);
    EXPECT_EQ(nicaiu_sim::LatestErrorText(), kUnknownDeviceText);
}

TEST_F(ErrorText, IsCutToTheBufferAndAlwaysTerminated)
{
    const std::size_t length = std::strlen(kUnknownDeviceText);
    // The sizes straddle each boundary: 1 has room for the terminator alone, length loses just the
    // last character, length + 1 is the first that holds the whole text, and 2048 leaves room to
    // spare.
    const DAQmxUInt32 sizes[] = {1,   2, 17, static_cast<DAQmxUInt32>(length), static_cast<DAQmxUInt32>(length + 1),
                                 2048};
    for (const DAQmxUInt32 size : sizes) {
        SCOPED_TRACE("buffer of " + std::to_string(size));
        // Eight extra bytes beyond the size passed act as a guard zone, so an overrun shows up as
        // a changed '#' and stays inside the string's own memory.
        std::string buffer(size + 8, '#');
        const DAQmxInt32 status = DAQmxGetExtendedErrorInfo(buffer.data(), size);
        // One byte goes to the terminator, so a buffer of 17 keeps 16 characters. Size 0 would
        // wrap around in this subtraction and therefore has a test of its own.
        const std::size_t kept = std::min<std::size_t>(length, size - 1);
        EXPECT_EQ(buffer.substr(0, kept), std::string(kUnknownDeviceText, kept));
        EXPECT_EQ(buffer[kept], '\0');
        EXPECT_EQ(buffer.find_first_not_of('#', kept + 1), std::string::npos) << "nothing written past the terminator";
        // A cut text answers with the size the whole text needs.
        EXPECT_EQ(status, kept == length ? 0 : static_cast<DAQmxInt32>(length + 1));
    }
}

TEST_F(ErrorText, WithoutRoomWritesNothingAndAnswersTheSizeNeeded)
{
    char buffer[4] = {'#', '#', '#', '#'};
    const auto needed = static_cast<DAQmxInt32>(std::strlen(kUnknownDeviceText) + 1);
    EXPECT_EQ(DAQmxGetExtendedErrorInfo(buffer, 0), needed);
    EXPECT_EQ(std::string(buffer, 4), "####");
    EXPECT_EQ(DAQmxGetExtendedErrorInfo(nullptr, 2048), needed);
    EXPECT_EQ(DAQmxGetExtendedErrorInfo(nullptr, 0), needed);
}

TEST_F(ErrorText, BelongsToTheThreadWhoseCallFailed)
{
    std::string otherThreadsText = "not read";
    DAQmxInt32 otherThreadsStatus = 0;
    // The lambda writes to locals by reference, so they may be read only after the join. It
    // fetches the text before making its failing call, because the order decides whether an empty
    // text is expected.
    std::thread other([&] {
        otherThreadsText = nicaiu_sim::LatestErrorText();
        otherThreadsStatus = DAQmxStopTask(nullptr);
    });
    other.join();
    EXPECT_EQ(otherThreadsText, "") << "no call of that thread had failed yet";
    EXPECT_EQ(otherThreadsStatus, -200088);
    EXPECT_EQ(nicaiu_sim::LatestErrorText(), kUnknownDeviceText) << "the other thread's failure left ours alone";

    // The reset has to come after the check above, since it wipes the text being compared. The
    // call then answers 0 and still overwrites the filler with an empty, terminated string.
    NicaiuSimReset();
    char buffer[8] = "#######";
    EXPECT_EQ(DAQmxGetExtendedErrorInfo(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "") << "a reset forgets the calling thread's latest error";
}

} // namespace
