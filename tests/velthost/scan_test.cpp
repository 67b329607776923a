// The scan over device queries of the test's own: every device with its type and serial
// number, and a failed query named with its status, never taken for a shorter list.
#include "scan_queries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the queries answer: the device list, and for Dev2 the status of its two queries.
struct Answers {
    const char* names;
    DAQmxInt32 namesStatus;
    DAQmxInt32 dev2TypeStatus;
    DAQmxInt32 dev2SerialStatus;
};
const Answers* answers = nullptr;

// NI's convention for texts: the size needed for a buffer of 0, then the text.
DAQmxInt32 AnswerText(const char* text, char* data, DAQmxUInt32 size)
{
    const auto needed = static_cast<DAQmxUInt32>(std::strlen(text) + 1);
    if (size == 0)
        return static_cast<DAQmxInt32>(needed);
    if (size < needed)
        return -200228;
    std::memcpy(data, text, needed);
    return 0;
}

DAQmxInt32 DAQMX_CALL Names(char* data, DAQmxUInt32 size)
{
    return answers->namesStatus != 0 ? answers->namesStatus : AnswerText(answers->names, data, size);
}

DAQmxInt32 DAQMX_CALL ProductType(const char device[], char* data, DAQmxUInt32 size)
{
    if (std::strcmp(device, "Dev2") == 0 && answers->dev2TypeStatus != 0)
        return answers->dev2TypeStatus;
    return AnswerText("USB-6501", data, size);
}

DAQmxInt32 DAQMX_CALL SerialNumber(const char device[], DAQmxUInt32* serial)
{
    *serial = std::strcmp(device, "Dev1") == 0 ? 0x1A2B3C : 0x4D5E6F;
    return std::strcmp(device, "Dev2") == 0 ? answers->dev2SerialStatus : 0;
}

TEST(VelthostScan, ListsEveryDeviceOrNamesTheQueryThatFailed)
{
    const struct {
        const char* what;
        Answers answers;
        std::vector<std::string> devices; // "name type serial"
        const char* failure;
    } cases[] = {
        {"two devices", {"Dev1, Dev2", 0, 0, 0}, {"Dev1 USB-6501 1a2b3c", "Dev2 USB-6501 4d5e6f"}, ""},
        {"none", {"", 0, 0, 0}, {}, ""},
        {"a serial number with a warning",
         {"Dev1, Dev2", 0, 0, 200},
         {"Dev1 USB-6501 1a2b3c", "Dev2 USB-6501 4d5e6f"},
         ""},
        {"no list", {"Dev1", -50103, 0, 0}, {}, "NI-DAQmx answered -50103 to DAQmxGetSysDevNames"},
        {"no type", {"Dev1, Dev2", 0, -200220, 0}, {}, "NI-DAQmx answered -200220 to DAQmxGetDevProductType for Dev2"},
        {"no serial number",
         {"Dev1, Dev2", 0, 0, -200220},
         {},
         "NI-DAQmx answered -200220 to DAQmxGetDevSerialNum for Dev2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers = &c.answers;
        std::vector<DaqmxDevice> devices{{"Stale", "", 0}};
        std::string failure;
        const bool scanned = ScanDaqmxDevices({Names, ProductType, SerialNumber}, devices, failure);
        EXPECT_EQ(scanned, failure.empty());
        EXPECT_EQ(failure, c.failure);
        std::vector<std::string> found;
        for (const DaqmxDevice& device : devices) {
            char serial[16];
            std::snprintf(serial, sizeof serial, "%x", device.serialNumber);
            found.push_back(device.name + " " + device.productType + " " + serial);
        }
        EXPECT_EQ(found, c.devices);
    }
}

} // namespace
