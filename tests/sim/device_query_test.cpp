// The device queries: the names of the devices present, their product type and serial number,
// NI's buffer convention for the texts, unknown and unplugged devices, and that the queries
// stay outside call counting, fault rules and the call log.
#include "daqmx_devices.h"
#include "sim_test_support.h"

#include <functional>

namespace {

constexpr DAQmxInt32 kDeviceInvalid = -200220;
constexpr DAQmxInt32 kBufferTooSmall = -200228;
constexpr DAQmxInt32 kNullPointer = -200604;
constexpr DAQmxUInt32 kDev1Serial = 0x690992F7;

using TextGetter = std::function<DAQmxInt32(char*, DAQmxUInt32)>;

const TextGetter kNames = [](char* data, DAQmxUInt32 size) { return DAQmxGetSysDevNames(data, size); };
// The getter keeps the pointer, not a copy of the name, so device must outlive it; the string
// literals passed here do.
TextGetter ProductTypeOf(const char* device)
{
    return [device](char* data, DAQmxUInt32 size) { return DAQmxGetDevProductType(device, data, size); };
}

// A buffer of that size, filled with '#' so that what the call wrote shows.
std::string Answer(const TextGetter& get, DAQmxUInt32 size, DAQmxInt32& status)
{
    // If the call writes no terminator, find returns npos and the whole buffer comes back with its
    // '#', which matches none of the expected texts.
    std::string buffer(size, '#');
    status = get(buffer.data(), size);
    return buffer.substr(0, buffer.find('\0'));
}

TEST_F(SimTest, TextQueriesFollowTheBufferConvention)
{
    const struct {
        const char* name;
        TextGetter get;
        std::string text;
    } cases[] = {
        {"device names", kNames, "Dev1"},
        {"product type", ProductTypeOf("dev1"), "USB-6501"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Five for Dev1 and nine for USB-6501.
        const auto needed = static_cast<DAQmxUInt32>(test.text.size() + 1);
        EXPECT_EQ(test.get(nullptr, 0), static_cast<DAQmxInt32>(needed)) << "the size with the terminator";
        char untouched = '#';
        // Size 0 asks for the needed size whether or not a buffer is passed, and the buffer must
        // then stay as it was.
        EXPECT_EQ(test.get(&untouched, 0), static_cast<DAQmxInt32>(needed));
        EXPECT_EQ(untouched, '#');

        DAQmxInt32 status = 1;
        EXPECT_EQ(Answer(test.get, needed, status), test.text);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Answer(test.get, needed + 10, status), test.text);
        EXPECT_EQ(status, 0);

        // An empty answer means that the call put a terminator in the first byte, rather than
        // leaving the buffer alone or filling it with the first characters.
        EXPECT_EQ(Answer(test.get, needed - 1, status), "") << "a buffer too small keeps no part of the text";
        EXPECT_EQ(status, kBufferTooSmall);
        EXPECT_EQ(nicaiu_sim::LatestErrorText(), "Buffer is too small to fit the string.\nRequired Size in Bytes: " +
                                                     std::to_string(needed) + "\n\nStatus Code: -200228");
        // A null pointer is accepted only together with size 0; with any real size it is an error.
        EXPECT_EQ(test.get(nullptr, needed), kNullPointer);
    }
}

TEST_F(SimTest, SerialNumberIsFixedByTheNameWhateverItsCase)
{
    const char* const spellings[] = {"Dev1", "DEV1", "dev1"};
    for (const char* name : spellings) {
        // Cleared for each spelling, so that a call that stores nothing cannot pass with the
        // serial number of the one before.
        DAQmxUInt32 serial = 0;
        EXPECT_EQ(DAQmxGetDevSerialNum(name, &serial), 0) << name;
        EXPECT_EQ(serial, kDev1Serial) << name;
    }
    EXPECT_EQ(DAQmxGetDevSerialNum("Dev1", nullptr), kNullPointer);
}

TEST_F(SimTest, UnknownAndUnpluggedDevicesAreInvalidAndAnUnpluggedOneIsNotListed)
{
    DAQmxUInt32 serial = 0;
    const struct {
        const char* name;
        std::function<DAQmxInt32(const char*)> call;
    } queries[] = {
        {"product type", [](const char* device) { return DAQmxGetDevProductType(device, nullptr, 0); }},
        {"serial number", [&](const char* device) { return DAQmxGetDevSerialNum(device, &serial); }},
    };
    for (const auto& query : queries) {
        SCOPED_TRACE(query.name);
        EXPECT_EQ(query.call("Dev2"), kDeviceInvalid);
        EXPECT_EQ(nicaiu_sim::LatestErrorText(),
                  "Device identifier is invalid.\nDevice Specified: Dev2\n\nStatus Code: -200220");
        EXPECT_EQ(query.call("Dev1/port1"), kDeviceInvalid) << "a channel is not a device";
        EXPECT_EQ(query.call(nullptr), kNullPointer);

        // Unplugging and replugging both happen within one round, so the next query starts with
        // Dev1 present again.
        ASSERT_EQ(NicaiuSimUnplug("Dev1"), 0);
        EXPECT_EQ(query.call("Dev1"), kDeviceInvalid);
        EXPECT_EQ(nicaiu_sim::LatestErrorText(),
                  "Device identifier is invalid.\nDevice Specified: Dev1\n\nStatus Code: -200220");
        DAQmxInt32 status = 1;
        // With no device left the list is empty and needs one byte, for the terminator alone.
        EXPECT_EQ(DAQmxGetSysDevNames(nullptr, 0), 1);
        EXPECT_EQ(Answer(kNames, 8, status), "");
        EXPECT_EQ(status, 0);

        ASSERT_EQ(NicaiuSimReplug("Dev1"), 0);
        EXPECT_EQ(Answer(kNames, 8, status), "Dev1");
        // The product type query answers with the size 9 and the serial number query with 0, so
        // the shared check only asks for a result that is not negative.
        EXPECT_GT(query.call("Dev1"), -1) << "back again";
    }
    EXPECT_EQ(serial, kDev1Serial);
}

TEST_F(SimTest, QueriesAreNeitherCountedNorScriptedNorLogged)
{
    // Every countable function gets a fault rule, so a query that went through the rules under one
    // of those names could come back with -50103 instead of its answer.
    for (int function = 0; function < NICAIU_SIM_FUNCTION_COUNT; ++function)
        ASSERT_EQ(NicaiuSimAddFault(function, 0, -50103), 0);
    // Logging has to be on, or the empty log at the end would prove nothing.
    NicaiuSimLogStart();
    DAQmxUInt32 serial = 0;
    EXPECT_EQ(DAQmxGetSysDevNames(nullptr, 0), 5);
    EXPECT_EQ(DAQmxGetDevProductType("Dev1", nullptr, 0), 9);
    EXPECT_EQ(DAQmxGetDevSerialNum("Dev1", &serial), 0);
    EXPECT_EQ(DAQmxGetDevSerialNum("Dev2", &serial), kDeviceInvalid);
    for (int function = 0; function < NICAIU_SIM_FUNCTION_COUNT; ++function)
        EXPECT_EQ(NicaiuSimCallCount(function), 0u) << NicaiuSimFunctionName(function);
    EXPECT_EQ(NicaiuSimLogCount(), 0u);
}

} // namespace
