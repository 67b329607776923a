// Why a request answered DeviceError, end to end: the built module loaded as a host loads it,
// each way of failing brought about (no driver, an incomplete driver, a driver status, a lost
// task, memory running out), and the text DescribeError(1) gives for it, once.
#include "counting_allocator.h"
#include "module_loader.h"
#include "simulated_driver.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

const std::string Plain = "Unknown error in the device";
const char* const DriverVariable = "VELT_DAQMX_LIBRARY";
const std::vector<std::string> OpenCalls{"DAQmxCreateTask", "DAQmxCreateDOChan"};
const std::vector<std::string> FailedWriteCalls{"DAQmxWriteDigitalLines", "DAQmxGetExtendedErrorInfo", "DAQmxStopTask",
                                                "DAQmxClearTask"};

class ReasonFixture;

struct ReasonCase {
    const char* name;
    // VELT_DAQMX_LIBRARY while the case runs; null keeps the simulator of the build.
    const char* driverLibrary;
    // Brings the device to where the failing call comes next; the driver log is cleared after.
    std::function<void(ReasonFixture&)> prepare;
    // The call that fails.
    std::function<int(ReasonFixture&)> fail;
    std::vector<std::string> calls;
    // DescribeError(1) starts with "Unknown error in the device: " + reasonStart ...
    std::string reasonStart;
    // ... and holds this further on ("" for nothing more).
    std::string reasonPart;
    // Device not named Dev1: runs only where the simulator offers Dev2 alone.
    bool needsDev2 = false;
};

void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

class ReasonFixture : public ::testing::TestWithParam<ReasonCase> {
public:
    void SetUp() override
    {
        const char* saved = std::getenv(DriverVariable);
        ASSERT_NE(saved, nullptr) << "the tests name the simulator in " << DriverVariable;
        simulator = saved;
        ASSERT_TRUE(exports.Resolve(module)) << module.Error();
        device = exports.CreateDevice("HolbrinNI6501");
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override
    {
        setenv(DriverVariable, simulator.c_str(), 1);
        if (device != nullptr) {
            device->Shutdown();
            exports.DeleteDevice(device);
        }
        EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
    }

    Velt::Shutter& Shutter() { return *static_cast<Velt::Shutter*>(device); }

    std::string Describe()
    {
        char text[Velt::HostStringCapacity];
        EXPECT_TRUE(device->DescribeError(Velt::DeviceError, text));
        return text;
    }

    // Initialized and open, then a write whose driver error ended the task.
    void LoseTheTask()
    {
        ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
        ASSERT_EQ(Shutter().SetOpen(true), Velt::DeviceOk);
        driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, -200279);
        ASSERT_EQ(device->WriteProperty("Value", "1"), Velt::DeviceError);
        ASSERT_FALSE(Describe().empty());
    }

    std::string simulator;
    SimulatedDriver driver;
    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
    Velt::Device* device = nullptr;
};

TEST_P(ReasonFixture, DeviceErrorTellsItsReasonOnce)
{
    const ReasonCase& c = GetParam();
    const char* devices = std::getenv("NICAIU_SIM_DEVICES");
    const bool onlyDev2 = devices != nullptr && std::string(devices) == "Dev2";
    if (c.needsDev2 != onlyDev2)
        GTEST_SKIP() << "runs with NICAIU_SIM_DEVICES=" << (c.needsDev2 ? "Dev2" : "Dev1");
    if (c.driverLibrary != nullptr)
        setenv(DriverVariable, c.driverLibrary, 1);

    CaptureStdout();
    if (c.prepare)
        c.prepare(*this);
    GetCapturedStdout();
    driver.Clear();
    CaptureStdout();
    const int result = c.fail(*this);
    const std::string printed = GetCapturedStdout();
    EXPECT_EQ(result, Velt::DeviceError);
    EXPECT_EQ(driver.CallNames(), c.calls);
    // Only a driver error prints; its line stays as it was.
    const bool driverError =
        c.reasonStart.rfind("NI-DAQmx error", 0) == 0 || c.reasonStart.rfind("Shutdown could not close", 0) == 0;
    EXPECT_EQ(printed.rfind("DAQmx Error: ", 0) == 0, driverError) << printed;

    const std::string described = Describe();
    EXPECT_EQ(described.rfind(Plain + ": " + c.reasonStart, 0), 0u) << described;
    EXPECT_NE(described.find(c.reasonPart), std::string::npos) << described;
    EXPECT_EQ(described.find('\n'), std::string::npos) << described;
    EXPECT_EQ(Describe(), Plain);

    // Without a usable driver nothing was kept: with the simulator named again, the next
    // Initialize loads it and opens the channel.
    if (c.driverLibrary != nullptr) {
        setenv(DriverVariable, simulator.c_str(), 1);
        driver.Clear();
        EXPECT_EQ(device->Initialize(), Velt::DeviceOk);
        EXPECT_EQ(driver.CallNames(), OpenCalls);
    }
}

const std::string Fix = "): install NI-DAQmx, or set VELT_DAQMX_LIBRARY";

INSTANTIATE_TEST_SUITE_P(
    Failures, ReasonFixture,
    ::testing::Values(
        ReasonCase{"DriverMissing",
                   "/nonexistent/libnidaqmx.so.1",
                   nullptr,
                   [](ReasonFixture& f) { return f.device->Initialize(); },
                   {},
                   "cannot load the NI-DAQmx driver (tried /nonexistent/libnidaqmx.so.1 from VELT_DAQMX_LIBRARY: "
                   "cannot open shared object file: No such file or directory" +
                       Fix,
                   ""},
        ReasonCase{"DriverLacksAFunction",
                   PARTIAL_DRIVER_PATH,
                   nullptr,
                   [](ReasonFixture& f) { return f.device->Initialize(); },
                   {},
                   std::string("incomplete NI-DAQmx driver (") + PARTIAL_DRIVER_PATH +
                       " has no DAQmxStopTask: undefined symbol: DAQmxStopTask" + Fix,
                   ""},
        ReasonCase{
            "DeviceNotNamedDev1",
            nullptr,
            nullptr,
            [](ReasonFixture& f) { return f.device->Initialize(); },
            {"DAQmxCreateTask", "DAQmxCreateDOChan", "DAQmxGetExtendedErrorInfo", "DAQmxStopTask", "DAQmxClearTask"},
            "NI-DAQmx error -200220 in DAQmxCreateDOChan: Device identifier is invalid. Device Specified: Dev1",
            "Status Code: -200220",
            true},
        ReasonCase{"UnpluggedDuringAWrite", nullptr,
                   [](ReasonFixture& f) {
                       ASSERT_EQ(f.device->Initialize(), Velt::DeviceOk);
                       ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceOk);
                       ASSERT_EQ(NicaiuSimUnplug("Dev1"), 0);
                   },
                   [](ReasonFixture& f) { return f.device->WriteProperty("Value", "5"); }, FailedWriteCalls,
                   "NI-DAQmx error -201003 in DAQmxWriteDigitalLines: Device cannot be accessed.",
                   "Status Code: -201003"},
        ReasonCase{"WriteAfterTheTaskWasLost",
                   nullptr,
                   [](ReasonFixture& f) { f.LoseTheTask(); },
                   [](ReasonFixture& f) { return f.device->WriteProperty("Direct Digital Out 2", "1"); },
                   {"DAQmxWriteDigitalLines", "DAQmxGetExtendedErrorInfo"},
                   "NI-DAQmx error ",
                   "(the device holds no task: Initialize opens a new one)"},
        ReasonCase{"ShutdownOpenWithoutATask",
                   nullptr,
                   [](ReasonFixture& f) { f.LoseTheTask(); },
                   [](ReasonFixture& f) { return f.device->Shutdown(); },
                   {},
                   "Shutdown found the shutter open without an NI-DAQmx task to close it with: the lines may "
                   "still be driven",
                   ""},
        ReasonCase{"ShutdownWhoseClosingWriteFails", nullptr,
                   [](ReasonFixture& f) {
                       ASSERT_EQ(f.device->Initialize(), Velt::DeviceOk);
                       ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceOk);
                       f.driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, -200279);
                   },
                   [](ReasonFixture& f) { return f.device->Shutdown(); }, FailedWriteCalls,
                   "Shutdown could not close the shutter, the lines may still be driven: NI-DAQmx error -200279 in "
                   "DAQmxWriteDigitalLines: Simulated failure requested by a fault rule.",
                   "Status Code: -200279"},
        ReasonCase{"OpenBeforeInitialize",
                   nullptr,
                   nullptr,
                   [](ReasonFixture& f) { return f.Shutter().SetOpen(true); },
                   {},
                   "the device is not initialized: Initialize loads the NI-DAQmx driver and opens a task",
                   ""},
        ReasonCase{"MemoryRunsOutInInitialize",
                   nullptr,
                   [](ReasonFixture&) {
                       VeltTest::SpareAllocationsOfLibraryAt(reinterpret_cast<const void*>(&NicaiuSimReset));
                   },
                   [](ReasonFixture& f) {
                       const VeltTest::AllocationsFailFrom failing(1);
                       return f.device->Initialize();
                   },
                   {"DAQmxCreateTask", "DAQmxCreateDOChan", "DAQmxStopTask", "DAQmxClearTask"},
                   "memory ran out inside the device",
                   ""}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

// The module dlopens the library the variable names; this program linked the same file at
// start. Both must be one loaded copy, or the program would steer a simulator the module
// never calls.
TEST(DriverLibrary, NamedByPathIsTheCopyThisProgramSteers)
{
    const char* path = std::getenv(DriverVariable);
    ASSERT_NE(path, nullptr);
    void* named = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(named, nullptr) << path << " is not the library this program linked";
    Dl_info linked{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&NicaiuSimReset), &linked), 0);
    void* steered = dlopen(linked.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(named, steered);
    dlclose(steered);
    dlclose(named);
}

} // namespace
