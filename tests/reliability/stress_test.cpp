// Long runs as a host makes them, which must leave no heap memory and no driver tasks
// behind: a thousand devices in turn, and the module loaded and unloaded again and again.
#include "module_loader.h"
#include "nicaiu_sim.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#  define VELT_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define VELT_HEAP_FROM_SANITIZER 1
#  endif
#endif

#if defined(VELT_HEAP_FROM_SANITIZER)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#  include <malloc.h>
#endif

namespace {

// Heap bytes in use, from whichever allocator serves the process; false where none
// tells (then only the driver's tasks are checked).
bool HeapInUse(std::size_t& bytes)
{
#if defined(VELT_HEAP_FROM_SANITIZER)
    bytes = __sanitizer_get_current_allocated_bytes();
    return true;
#elif defined(__GLIBC__)
    bytes = mallinfo2().uordblks;
    return true;
#else
    (void)bytes;
    return false;
#endif
}

// Room for what the allocator and the C library keep for themselves between calls;
// a leak of even one device per round would exceed it many times over.
constexpr std::size_t Slack = 16 * 1024;

// One device's life as a host lives it; every tenth one meets a driver error on a write.
::testing::AssertionResult DeviceLife(const ModuleExports& exports, int round)
{
    Velt::Device* device = exports.CreateDevice("HolbrinNI6501");
    if (device == nullptr)
        return ::testing::AssertionFailure() << "no device in round " << round;
    auto* shutter = static_cast<Velt::Shutter*>(device);
    char text[Velt::HostStringCapacity];
    const bool failing = round % 10 == 0;
    int errors = 0;
    errors += device->Initialize() != Velt::DeviceOk;
    errors += device->WriteProperty("Value", std::to_string(round).c_str()) != Velt::DeviceOk;
    if (failing)
        NicaiuSimAddFault(NICAIU_SIM_WRITE_DIGITAL_LINES, NicaiuSimCallCount(NICAIU_SIM_WRITE_DIGITAL_LINES) + 1,
                          -200279);
    errors += (shutter->SetOpen(true) != Velt::DeviceOk) != failing;
    device->WriteProperty("Direct Digital Out 3", "1");
    errors += device->ReadProperty("Value", text) != Velt::DeviceOk;
    device->DescribeError(Velt::InvalidPropertyValue, text);
    shutter->SetOpen(false);
    // The failed opening write may have left the lines driven, and no write with a task has
    // been made since: Shutdown says so.
    errors += (device->Shutdown() != Velt::DeviceOk) != failing;
    exports.DeleteDevice(device);
    // The fault rules grow with every rule added: cleared, they take no memory.
    NicaiuSimClearFaults();
    if (errors != 0)
        return ::testing::AssertionFailure() << errors << " unexpected results in round " << round;
    if (NicaiuSimLiveTaskCount() != 0)
        return ::testing::AssertionFailure() << NicaiuSimLiveTaskCount() << " tasks left after round " << round;
    return ::testing::AssertionSuccess();
}

TEST(Stress, AThousandDevicesInTurnLeaveNoMemoryAndNoTasks)
{
    NicaiuSimReset();
    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
    ASSERT_TRUE(exports.Resolve(module)) << module.Error();

    // The device prints each driver error on standard output; keep it off the test report.
    ::testing::internal::CaptureStdout();
    // Warm-up: buffers that grow once to their working size (the driver's error text, the
    // C library's stream) do so before the measurement.
    for (int round = 0; round < 20; ++round)
        ASSERT_TRUE(DeviceLife(exports, round));
    std::size_t before = 0;
    const bool measured = HeapInUse(before);
    for (int round = 0; round < 1000; ++round)
        ASSERT_TRUE(DeviceLife(exports, round));
    std::size_t after = 0;
    HeapInUse(after);
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_NE(printed.find("DAQmx Error"), std::string::npos);
    if (measured) {
        EXPECT_LE(after, before + Slack) << "heap grew by " << after - before << " bytes";
    }
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
    NicaiuSimReset();
}

void NameDriverLibrary(const std::string& path)
{
#if defined(_WIN32)
    _putenv_s("VELT_DAQMX_LIBRARY", path.c_str());
#else
    setenv("VELT_DAQMX_LIBRARY", path.c_str(), 1);
#endif
}

// A device whose Initialize finds no driver library: it answers 1 and says why.
::testing::AssertionResult DeviceWithoutDriver(const ModuleExports& exports, const std::string& driver)
{
    NameDriverLibrary("/nonexistent/libnidaqmx.so.1");
    Velt::Device* device = exports.CreateDevice("HolbrinNI6501");
    const int initialized = device->Initialize();
    char text[Velt::HostStringCapacity];
    device->DescribeError(Velt::DeviceError, text);
    exports.DeleteDevice(device);
    NameDriverLibrary(driver);
    if (initialized != Velt::DeviceError || std::string(text).find("nonexistent") == std::string::npos)
        return ::testing::AssertionFailure() << "Initialize without a driver answered " << initialized << ": " << text;
    return ::testing::AssertionSuccess();
}

// Each load also fails to load the driver once, then loads it (the module's first use), and
// gives it back with the module.
TEST(Stress, LoadingAndUnloadingTheModuleRepeatedlyLeavesNoMemoryAndNoTasks)
{
    NicaiuSimReset();
    const char* named = std::getenv("VELT_DAQMX_LIBRARY");
    ASSERT_NE(named, nullptr) << "the tests name the simulator in VELT_DAQMX_LIBRARY";
    const std::string driver = named;
    const auto session = [&driver]() -> ::testing::AssertionResult {
        LoadedModule module{VELT_MODULE_PATH};
        ModuleExports exports;
        if (!exports.Resolve(module))
            return ::testing::AssertionFailure() << module.Error();
        exports.InitializeModuleData();
        if (exports.GetNumberOfDevices() != 1)
            return ::testing::AssertionFailure() << "catalogue not filled";
        const ::testing::AssertionResult withoutDriver = DeviceWithoutDriver(exports, driver);
        if (!withoutDriver)
            return withoutDriver;
        return DeviceLife(exports, 1);
    };

    for (int load = 0; load < 5; ++load)
        ASSERT_TRUE(session());
    std::size_t before = 0;
    const bool measured = HeapInUse(before);
    for (int load = 0; load < 200; ++load)
        ASSERT_TRUE(session()) << "load " << load;
    std::size_t after = 0;
    HeapInUse(after);

    if (measured) {
        EXPECT_LE(after, before + Slack) << "heap grew by " << after - before << " bytes";
    }
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
    NicaiuSimReset();
}

} // namespace
