// Why a request answered DeviceError, end to end: the built module loaded as a host loads it,
// each way of failing brought about (no driver, an incomplete driver, a driver status, a lost
// task, memory running out), and the text DescribeError(1) gives for it, once.
#include "counting_allocator.h"
#include "module_loader.h"
#include "simulated_driver.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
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

// The built module with one device, and the simulator named for it to load.
class ModuleDevice : public ::testing::Test {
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

    // Initialized and open, then a write whose driver status ended the task.
    void LoseTheTask(DAQmxInt32 status)
    {
        ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
        ASSERT_EQ(Shutter().SetOpen(true), Velt::DeviceOk);
        driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, status);
        ASSERT_EQ(device->WriteProperty("Value", "1"), status < 0 ? Velt::DeviceError : Velt::DeviceOk);
        Describe();
    }

    std::string simulator;
    SimulatedDriver driver;
    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
    Velt::Device* device = nullptr;
};

struct ReasonCase {
    const char* name;
    // VELT_DAQMX_LIBRARY while the case runs; null keeps the simulator of the build.
    const char* driverLibrary;
    // Brings the device to where the failing call comes next; the driver log is cleared after.
    std::function<void(ModuleDevice&)> prepare;
    // The call that fails.
    std::function<int(ModuleDevice&)> fail;
    std::vector<std::string> calls;
    // DescribeError(1) starts with "Unknown error in the device: " + reasonStart ...
    std::string reasonStart;
    // ... and holds this further on ("" for nothing more).
    std::string reasonPart;
    // Device not named Dev1: runs only where the simulator offers Dev2 alone.
    bool needsDev2 = false;
};

void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

class ReasonFixture : public ModuleDevice, public ::testing::WithParamInterface<ReasonCase> {};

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
    // Only a driver error prints (its text was fetched); its line stays as it was.
    const bool driverError = std::find(c.calls.begin(), c.calls.end(), "DAQmxGetExtendedErrorInfo") != c.calls.end();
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
                   [](ModuleDevice& f) { return f.device->Initialize(); },
                   {},
                   "cannot load the NI-DAQmx driver (tried /nonexistent/libnidaqmx.so.1 from VELT_DAQMX_LIBRARY: "
                   "cannot open shared object file: No such file or directory" +
                       Fix,
                   ""},
        ReasonCase{"DriverLacksAFunction",
                   PARTIAL_DRIVER_PATH,
                   nullptr,
                   [](ModuleDevice& f) { return f.device->Initialize(); },
                   {},
                   std::string("incomplete NI-DAQmx driver (") + PARTIAL_DRIVER_PATH +
                       " has no DAQmxStopTask: undefined symbol: DAQmxStopTask" + Fix,
                   ""},
        ReasonCase{
            "DeviceNotNamedDev1",
            nullptr,
            nullptr,
            [](ModuleDevice& f) { return f.device->Initialize(); },
            {"DAQmxCreateTask", "DAQmxCreateDOChan", "DAQmxGetExtendedErrorInfo", "DAQmxStopTask", "DAQmxClearTask"},
            "NI-DAQmx error -200220 in DAQmxCreateDOChan: Device identifier is invalid. Device Specified: Dev1",
            "Status Code: -200220",
            true},
        ReasonCase{"UnpluggedDuringAWrite", nullptr,
                   [](ModuleDevice& f) {
                       ASSERT_EQ(f.device->Initialize(), Velt::DeviceOk);
                       ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceOk);
                       ASSERT_EQ(NicaiuSimUnplug("Dev1"), 0);
                   },
                   [](ModuleDevice& f) { return f.device->WriteProperty("Value", "5"); }, FailedWriteCalls,
                   "NI-DAQmx error -201003 in DAQmxWriteDigitalLines: Device cannot be accessed.",
                   "Status Code: -201003"},
        ReasonCase{"ShutdownWhoseClosingWriteFails", nullptr,
                   [](ModuleDevice& f) {
                       ASSERT_EQ(f.device->Initialize(), Velt::DeviceOk);
                       ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceOk);
                       f.driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, -200279);
                   },
                   [](ModuleDevice& f) { return f.device->Shutdown(); }, FailedWriteCalls,
                   "Shutdown could not close the shutter, the lines may still be driven: NI-DAQmx error -200279 in "
                   "DAQmxWriteDigitalLines: Simulated failure requested by a fault rule.",
                   "Status Code: -200279"},
        ReasonCase{"ShutdownAfterAFailedClose",
                   nullptr,
                   [](ModuleDevice& f) {
                       ASSERT_EQ(f.device->Initialize(), Velt::DeviceOk);
                       ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceOk);
                       f.driver.FailNext(NICAIU_SIM_WRITE_DIGITAL_LINES, -200279);
                       ASSERT_EQ(f.Shutter().SetOpen(false), Velt::DeviceError);
                   },
                   [](ModuleDevice& f) {
                       // Naming the failed write is a small record turned into words: no allocation.
                       VeltTest::SpareAllocationsOfLibraryAt(reinterpret_cast<const void*>(&NicaiuSimReset));
                       const VeltTest::AllocationsFailFrom noMemory(1);
                       return f.device->Shutdown();
                   },
                   {},
                   "Shutdown has no NI-DAQmx task to close the shutter with, and the lines may still be driven: the "
                   "closing write failed with NI-DAQmx error -200279 in DAQmxWriteDigitalLines; Initialize, then "
                   "close",
                   ""},
        ReasonCase{"MemoryRunsOutInInitialize",
                   nullptr,
                   [](ModuleDevice&) {
                       VeltTest::SpareAllocationsOfLibraryAt(reinterpret_cast<const void*>(&NicaiuSimReset));
                   },
                   [](ModuleDevice& f) {
                       const VeltTest::AllocationsFailFrom failing(1);
                       return f.device->Initialize();
                   },
                   {"DAQmxCreateTask", "DAQmxCreateDOChan", "DAQmxStopTask", "DAQmxClearTask"},
                   "memory ran out inside the device",
                   ""}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

// A request that runs without a task: what it asks, and the words around the cause.
enum class NoTaskRequest { WriteValue, Open, Shutdown };

struct NoTaskCase {
    const char* name;
    // Ends the task (or never opens one) and leaves the shutter open.
    std::function<void(ModuleDevice&)> endTheTask;
    NoTaskRequest request;
    // What the reason says ended the task, and how to get a new one.
    std::string cause;
};

void PrintTo(const NoTaskCase& c, std::ostream* out) { *out << c.name; }

class WhyNoTask : public ModuleDevice, public ::testing::WithParamInterface<NoTaskCase> {
public:
    int Request(NoTaskRequest request)
    {
        // The reason is a fixed buffer and what ended the task a small record: nothing in the
        // module may allocate on this path (the simulator stands for NI's driver and is spared).
        const VeltTest::AllocationsFailFrom noMemory(1);
        switch (request) {
        case NoTaskRequest::WriteValue:
            return device->WriteProperty("Value", "5");
        case NoTaskRequest::Open:
            return Shutter().SetOpen(true);
        case NoTaskRequest::Shutdown:
            break;
        }
        return device->Shutdown();
    }
};

TEST_P(WhyNoTask, TheReasonNamesWhatEndedTheTask)
{
    const NoTaskCase& c = GetParam();
    VeltTest::SpareAllocationsOfLibraryAt(reinterpret_cast<const void*>(&NicaiuSimReset));
    CaptureStdout();
    c.endTheTask(*this);
    GetCapturedStdout();
    ASSERT_EQ(NicaiuSimLiveTaskCount(), 0u);
    bool open = false;
    ASSERT_EQ(Shutter().GetOpen(open), Velt::DeviceOk);
    ASSERT_TRUE(open);

    const bool neverInitialized = c.cause.rfind("the device was never initialized", 0) == 0;
    // Shutdown and a device that never loaded the driver make no driver call; a write on the
    // empty handle draws the driver's complaint, which is printed and follows the cause.
    const bool reachesDriver = c.request != NoTaskRequest::Shutdown && !neverInitialized;
    std::string expected = Plain + ": ";
    if (c.request == NoTaskRequest::Shutdown)
        expected += "Shutdown found the shutter open without an NI-DAQmx task to close it with, so the lines may "
                    "still be driven: ";
    expected += c.cause;
    if (reachesDriver)
        expected += ". The write without a task gave NI-DAQmx error -200088 in DAQmxWriteDigitalLines: Task "
                    "specified is invalid or does not exist. Status Code: -200088";

    // A later failure without the task names the same cause: its own status ends nothing.
    const int attempts = c.request == NoTaskRequest::Shutdown ? 1 : 2;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt + 1));
        driver.Clear();
        CaptureStdout();
        EXPECT_EQ(Request(c.request), Velt::DeviceError);
        const std::string printed = GetCapturedStdout();
        EXPECT_EQ(driver.CallNames(),
                  reachesDriver ? (std::vector<std::string>{"DAQmxWriteDigitalLines", "DAQmxGetExtendedErrorInfo"})
                                : std::vector<std::string>{});
        EXPECT_EQ(printed.rfind("DAQmx Error: ", 0) == 0, reachesDriver) << printed;
        EXPECT_EQ(Describe(), expected);
        EXPECT_EQ(Describe(), Plain);
    }
}

const std::string NewOne = "; Initialize opens a new one";
const std::string NeverInitialized =
    "the device was never initialized; Initialize loads the NI-DAQmx driver and opens a task";

void OpenWithoutInitialize(ModuleDevice& f) { ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceError); }

// Shut down, opened again without a task, then an Initialize whose creation call fails.
void FailInitializeAfterShutdown(ModuleDevice& f, DAQmxInt32 function, DAQmxInt32 status)
{
    ASSERT_EQ(f.device->Initialize(), Velt::DeviceOk);
    ASSERT_EQ(f.device->Shutdown(), Velt::DeviceOk);
    ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceError);
    f.driver.FailNext(function, status);
    ASSERT_EQ(f.device->Initialize(), Velt::DeviceError);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WhyNoTask,
    ::testing::Values(
        NoTaskCase{"WarningOnAWrite", [](ModuleDevice& f) { f.LoseTheTask(200015); }, NoTaskRequest::WriteValue,
                   "the task was released after NI-DAQmx warning 200015 in DAQmxWriteDigitalLines" + NewOne},
        NoTaskCase{"ErrorOnAWrite", [](ModuleDevice& f) { f.LoseTheTask(-200279); }, NoTaskRequest::Open,
                   "the task was released after NI-DAQmx error -200279 in DAQmxWriteDigitalLines" + NewOne},
        NoTaskCase{"DeviceUnplugged",
                   [](ModuleDevice& f) {
                       ASSERT_EQ(f.device->Initialize(), Velt::DeviceOk);
                       ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceOk);
                       ASSERT_EQ(NicaiuSimUnplug("Dev1"), 0);
                       ASSERT_EQ(f.device->WriteProperty("Value", "1"), Velt::DeviceError);
                       ASSERT_EQ(NicaiuSimReplug("Dev1"), 0);
                   },
                   NoTaskRequest::WriteValue,
                   "the task was released after NI-DAQmx error -201003 in DAQmxWriteDigitalLines" + NewOne},
        NoTaskCase{"Shutdown",
                   [](ModuleDevice& f) {
                       ASSERT_EQ(f.device->Initialize(), Velt::DeviceOk);
                       ASSERT_EQ(f.device->Shutdown(), Velt::DeviceOk);
                       ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceError);
                   },
                   NoTaskRequest::WriteValue, "the task was released by Shutdown" + NewOne},
        NoTaskCase{"ChannelErrorInInitialize",
                   [](ModuleDevice& f) { FailInitializeAfterShutdown(f, NICAIU_SIM_CREATE_DO_CHAN, -200170); },
                   NoTaskRequest::WriteValue,
                   "the task was released after NI-DAQmx error -200170 in DAQmxCreateDOChan" + NewOne},
        NoTaskCase{"TaskWarningInInitialize",
                   [](ModuleDevice& f) { FailInitializeAfterShutdown(f, NICAIU_SIM_CREATE_TASK, 200015); },
                   NoTaskRequest::Open,
                   "the task was released after NI-DAQmx warning 200015 in DAQmxCreateTask" + NewOne},
        NoTaskCase{"TaskErrorInInitialize",
                   [](ModuleDevice& f) {
                       f.driver.FailNext(NICAIU_SIM_CREATE_TASK, -50103);
                       ASSERT_EQ(f.device->Initialize(), Velt::DeviceError);
                       ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceError);
                   },
                   NoTaskRequest::Open, "no task was created after NI-DAQmx error -50103 in DAQmxCreateTask" + NewOne},
        NoTaskCase{"InitializeFailedAfterOpeningTheChannel",
                   [](ModuleDevice& f) {
                       {
                           const VeltTest::AllocationsFailFrom failing(1);
                           ASSERT_EQ(f.device->Initialize(), Velt::DeviceError);
                       }
                       ASSERT_EQ(f.Shutter().SetOpen(true), Velt::DeviceError);
                   },
                   NoTaskRequest::Open,
                   "the task was released when Initialize failed after opening the channel" + NewOne},
        NoTaskCase{"NeverInitialized", OpenWithoutInitialize, NoTaskRequest::Open, NeverInitialized},
        NoTaskCase{"ShutdownAfterAWarning", [](ModuleDevice& f) { f.LoseTheTask(200015); }, NoTaskRequest::Shutdown,
                   "the task was released after NI-DAQmx warning 200015 in DAQmxWriteDigitalLines" + NewOne},
        NoTaskCase{"ShutdownNeverInitialized", OpenWithoutInitialize, NoTaskRequest::Shutdown, NeverInitialized}),
    [](const ::testing::TestParamInfo<NoTaskCase>& info) { return info.param.name; });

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
