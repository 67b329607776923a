// Two devices of one module initialized and then driven from two threads at the same moment,
// the module's first use of the driver included. The tsan preset runs it under
// ThreadSanitizer, which fails it on any data race in the module's loading of the driver.
#include "module_loader.h"
#include "simulated_driver.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

namespace {

struct Outcome {
    int initialized = -1;
    int opened = -1;
    int writesRefused = 0;
    std::string reason;
};

TEST(ConcurrentDevices, TwoThreadsInitializeAndDriveTheirDevicesAtOnce)
{
    const SimulatedDriver driver;
    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
    ASSERT_TRUE(exports.Resolve(module)) << module.Error();
    std::array<Velt::Device*, 2> devices{exports.CreateDevice("HolbrinNI6501"), exports.CreateDevice("HolbrinNI6501")};
    ASSERT_NE(devices[0], nullptr);
    ASSERT_NE(devices[1], nullptr);

    constexpr int Writes = 50;
    std::array<Outcome, 2> outcomes;
    std::atomic<int> waiting{2};
    const auto drive = [&](std::size_t index) {
        Velt::Device* device = devices[index];
        Outcome& outcome = outcomes[index];
        // Both start together, so that both may be first to need the driver.
        waiting.fetch_sub(1);
        while (waiting.load() != 0)
            std::this_thread::yield();
        outcome.initialized = device->Initialize();
        char text[Velt::HostStringCapacity];
        if (outcome.initialized != Velt::DeviceOk && device->DescribeError(Velt::DeviceError, text))
            outcome.reason = text;
        outcome.opened = static_cast<Velt::Shutter*>(device)->SetOpen(true);
        for (int value = 1; value <= Writes; ++value)
            outcome.writesRefused += device->WriteProperty("Value", std::to_string(value).c_str()) != Velt::DeviceOk;
    };

    // The device that lost the lines prints the driver's error for each of its writes.
    ::testing::internal::CaptureStdout();
    std::thread first(drive, 0);
    std::thread second(drive, 1);
    first.join();
    second.join();
    ::testing::internal::GetCapturedStdout();

    // The lines belong to one task: exactly one device got them and drove them all the way.
    const std::size_t winner = outcomes[0].initialized == Velt::DeviceOk ? 0 : 1;
    const Outcome& won = outcomes[winner];
    const Outcome& lost = outcomes[1 - winner];
    EXPECT_EQ(won.initialized, Velt::DeviceOk);
    EXPECT_EQ(won.opened, Velt::DeviceOk);
    EXPECT_EQ(won.writesRefused, 0);
    EXPECT_EQ(driver.Port1(), "01001100"); // 50
    EXPECT_EQ(lost.initialized, Velt::DeviceError);
    EXPECT_NE(lost.reason.find("NI-DAQmx error -50103 in DAQmxCreateDOChan"), std::string::npos) << lost.reason;
    EXPECT_EQ(lost.opened, Velt::DeviceError);
    EXPECT_EQ(lost.writesRefused, Writes);

    for (Velt::Device* device : devices) {
        device->Shutdown();
        exports.DeleteDevice(device);
    }
    EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u);
}

} // namespace
