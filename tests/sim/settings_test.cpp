// The settings' texts alone: the unplug window's call numbers at the edges of their range,
// where a 64-bit reading meets the 32-bit counters it is stored in; the calls' latency, its
// forms, its cap of one second, and which rule a call takes.
#include "driver_functions.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nicaiu {
namespace {

// Two rows test wrapping: 4294967296 is 2^32, which would become 0 in a 32-bit counter, and
// 18446744073709551617 is 2^64 + 1, which would pass as call 1 if the 64-bit reading wrapped. Both
// must be refused rather than cut down to a small number.
TEST(ScheduledUnplug, CallNumbersRunFromOneToTheLargest32BitCount)
{
    // The device comes back as its position in this list, so " dev2 @ 5 - 9 " gives index 1: case
    // and the blanks around each part do not matter.
    const std::vector<std::string> devices = {"Dev1", "Dev2"};
    const struct {
        const char* text;
        bool taken;
        std::size_t device;
        std::uint32_t call;
        std::uint32_t replug;
    } cases[] = {
        {"Dev1@1", true, 0, 1, 0},
        {" dev2 @ 5 - 9 ", true, 1, 5, 9},
        {"Dev1@4294967295", true, 0, 4294967295u, 0},
        {"Dev1@4294967294-4294967295", true, 0, 4294967294u, 4294967295u},
        {"Dev1@4294967296", false, 0, 0, 0},
        {"Dev1@1-4294967296", false, 0, 0, 0},
        {"Dev1@18446744073709551617", false, 0, 0, 0},
        {"Dev1@0", false, 0, 0, 0},
        {"Dev1@-1", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at 7 in every field so that a field the parser left alone shows up: "Dev1@1" has
        // to write 0 for both the device and the absent replug number.
        ScheduledUnplug unplug{7, 7, 7};
        std::string error;
        EXPECT_EQ(ParseScheduledUnplug(c.text, devices, unplug, error), c.taken);
        // An error text goes with a refusal and with nothing else.
        EXPECT_EQ(error.empty(), c.taken) << error;
        if (c.taken) {
            EXPECT_EQ(unplug.device, c.device);
            EXPECT_EQ(unplug.callNumber, c.call);
            EXPECT_EQ(unplug.replugNumber, c.replug);
        }
    }
}

constexpr int kWrite = static_cast<int>(Function::WriteDigitalLines);
constexpr int kCreate = static_cast<int>(Function::CreateTask);

TEST(CallLatency, FormsAndTheOneSecondCap)
{
    // Each taken text, with the latency of writes 1 to 3 and of the first CreateTask.
    const struct {
        const char* text;
        std::vector<std::uint32_t> writes;
        std::uint32_t create;
    } taken[] = {
        {"", {0, 0, 0}, 0},
        {"0", {0, 0, 0}, 0},
        {"1000", {1000, 1000, 1000}, 1000},
        {"1000000", {1000000, 1000000, 1000000}, 1000000},
        {"DAQmxWriteDigitalLines@2=250000", {0, 250000, 0}, 0},
        {" 1000 , DAQmxWriteDigitalLines @ 2 = 50 ", {1000, 50, 1000}, 1000},
        // A rule for call N wins over one for every call of its function, which wins over the
        // latency of every call; of two like rules the later, wherever they stand.
        {"DAQmxWriteDigitalLines@3=7,DAQmxWriteDigitalLines=9,5", {9, 9, 7}, 5},
        {"DAQmxWriteDigitalLines@2=0,1000", {1000, 0, 1000}, 1000},
        {"DAQmxWriteDigitalLines=1,DAQmxWriteDigitalLines=2,3,4", {2, 2, 2}, 4},
        {"DAQmxCreateTask@1=1000000", {0, 0, 0}, 1000000},
    };
    for (const auto& c : taken) {
        SCOPED_TRACE(c.text);
        CallLatency latency;
        // A value from before the call, which an accepted text has to replace: "" expects 0 for
        // every call, not 77.
        latency.everyCall = 77;
        std::string error;
        ASSERT_TRUE(ParseCallLatency(c.text, latency, error)) << error;
        std::vector<std::uint32_t> writes;
        // Call numbers count from 1, so the rule "@2=250000" delays the second write alone.
        for (std::uint32_t call = 1; call <= 3; ++call)
            writes.push_back(latency.For(kWrite, call));
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(latency.For(kCreate, 1), c.create);
    }

    // An empty text is accepted above, but the comma in "1000," promises a second rule, so the
    // empty piece after it is refused as rule 2.
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"1000001", "rule 1 \"1000001\": expected US or FUNCTION[@N]=US, US microseconds from 0 to 1000000 (one "
                    "second)"},
        {"4294967296", "rule 1 \"4294967296\": expected US"},
        {"-1", "rule 1 \"-1\": expected US"},
        {"1 ms", "rule 1 \"1 ms\": expected US"},
        {"1000,", "rule 2 \"\": expected US"},
        {"DAQmxWriteDigitalLines@2=1000001",
         "rule 1 \"DAQmxWriteDigitalLines@2=1000001\": the microseconds after = must be a whole number from 0 to "
         "1000000 (one second)"},
        {"DAQmxWriteDigitalLines@2=", "the microseconds after ="},
        {"DAQmxWriteDigitalLines@0=5", "the call number after @ must be a whole number from 1"},
        {"DAQmxWrite=5", "rule 1 \"DAQmxWrite=5\": unknown function (expected one of DAQmxCreateTask, "},
        {"@3=5", "unknown function"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        CallLatency latency;
        latency.everyCall = 77;
        std::string error;
        EXPECT_FALSE(ParseCallLatency(c.text, latency, error));
        // Each row may quote just a part of the message, so the list of functions need not be
        // repeated here.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The 77 set above has to be gone too, so a refusal resets the latency instead of keeping
        // the earlier one.
        EXPECT_EQ(latency, CallLatency{}) << "a refused text gives no latency at all";
    }
}

TEST(CallLatency, ARefusedTextIsLeftOutWithOneNoticeAndTheOtherSettingsStay)
{
    SettingTexts texts;
    texts.devices = "Dev2";
    texts.latency = "2000000";
    std::vector<std::string> notices;
    const Settings settings = ParseSettings(texts, notices);
    // Comparing the whole vector also proves that the valid device list caused no notice. The
    // notice is the parser's error text behind the variable's name.
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "NICAIU_SIM_CALL_LATENCY_US ignored: rule 1 \"2000000\": expected US or FUNCTION[@N]=US, "
                           "US microseconds from 0 to 1000000 (one second)"}));
    EXPECT_EQ(settings.latency, CallLatency{});
    EXPECT_EQ(settings.devices, std::vector<std::string>{"Dev2"});
}

} // namespace
} // namespace nicaiu
