// A pulse train through the loaded module against the simulated driver with one stalled
// call, in the process: the rule that keeps a late train from bursting, checked on the train's
// own stamps of its calls' starts, with bounds the stall sets rather than the machine's speed.
#include "module_loader.h"
#include "pulse_train.h"
#include "velt_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

void SetLatency(const char* rules)
{
#if defined(_WIN32)
    _putenv_s("NICAIU_SIM_CALL_LATENCY_US", rules);
#else
    setenv("NICAIU_SIM_CALL_LATENCY_US", rules, 1);
#endif
}

TEST(PulseTrainStall, NoPulseOpensSoonerThanTheOffTimeAfterTheCloseBeforeWasCalled)
{
    // The simulator reads the setting when the module loads it, at the first Initialize.
    // The third pulse's close is the sixth write: initializing and setting Value write nothing.
    SetLatency("DAQmxWriteDigitalLines@6=30000");
    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
    ASSERT_TRUE(module.IsLoaded() && exports.Resolve(module)) << module.Error();
    exports.InitializeModuleData();
    Velt::Device* device = exports.CreateDevice("HolbrinNI6501");
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->Initialize(), Velt::DeviceOk);
    ASSERT_EQ(device->WriteProperty("Value", "255"), Velt::DeviceOk);
    const PulsePlan plan{2, 8, 10};
    const PulseTrainResult train = RunPulseTrain(*static_cast<Velt::Shutter*>(device), plan);
    device->Shutdown();
    exports.DeleteDevice(device);
    SetLatency("");

    ASSERT_EQ(train.end, PulseTrainEnd::Completed);
    ASSERT_EQ(train.pulses.size(), 8u);
    const double offTime = plan.periodMs - plan.widthMs - OffTimeToleranceMs;
    for (std::size_t k = 0; k < train.pulses.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const PulseTiming& pulse = train.pulses[k];
        // Each close is called the width after its open; each open no sooner than its plan.
        EXPECT_GE(pulse.closeCalledMs - pulse.openCalledMs, plan.widthMs);
        EXPECT_GE(pulse.openCalledMs, static_cast<double>(k) * plan.periodMs);
        if (k > 0) {
            EXPECT_GE(pulse.openCalledMs - train.pulses[k - 1].closeCalledMs, offTime);
        }
    }
    // The stalled close held the fourth pulse back by the stall; the slip then shrinks by at
    // most 0.1 ms a pulse, so every pulse from the fourth on is late, and the result says so.
    EXPECT_GE(train.pulses[3].openCalledMs - train.pulses[2].closeCalledMs, 30.0);
    EXPECT_GE(train.latePulses, 5);
    EXPECT_GT(train.latestMs, 20.0);
    EXPECT_GE(train.latestPulse, 4);
}

} // namespace
