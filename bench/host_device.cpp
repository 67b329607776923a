// Loading the module, creating and initializing the device, and the checks that make the
// measurements through it meaningful.
#include "host_device.h"

#include "counting_allocator.h"
#include "nicaiu_sim.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace VeltBench {

using VeltTest::AllocationTotals;
using VeltTest::AllocationWindow;

void PrepareSimulator()
{
    const char* log = std::getenv("NICAIU_SIM_LOG");
    const char* vcd = std::getenv("NICAIU_SIM_VCD");
    // The log counts as on only for exactly "1", so "0" passes; the waveform counts as on for any
    // non-empty value.
    if ((log != nullptr && std::strcmp(log, "1") == 0) || (vcd != nullptr && *vcd != '\0'))
        throw std::runtime_error("unset NICAIU_SIM_LOG and NICAIU_SIM_VCD: the simulator's log and "
                                 "waveform would be measured with every call");
    NicaiuSimReset();
}

HostModule::HostModule() : module(VELT_MODULE_PATH)
{
    // Resolve runs only on a module that loaded, and either failure ends in the same exception
    // with the module's own error text.
    if (!module.IsLoaded() || !exports.Resolve(module))
        throw std::runtime_error("cannot use " + std::string(VELT_MODULE_PATH) + ": " + module.Error());
    // Called through the resolved exports, so it has to follow the check above.
    exports.InitializeModuleData();
}

HostDevice::HostDevice()
{
    device = module.Exports().CreateDevice(DeviceName);
    if (device == nullptr)
        throw std::runtime_error("the module did not create " + std::string(DeviceName));
    if (device->Initialize() != Velt::DeviceOk) {
        // The destructor does not run when a constructor throws, so the device is deleted here,
        // while the module member is still alive.
        module.Exports().DeleteDevice(device);
        throw std::runtime_error(std::string(DeviceName) + " did not initialize");
    }
}

// The body runs before the members are destroyed, so the device is shut down and deleted while
// module still exists.
HostDevice::~HostDevice()
{
    device->Shutdown();
    module.Exports().DeleteDevice(device);
}

void RequireModuleAllocationsCounted(ModuleExports& exports)
{
    const AllocationWindow window;
    Velt::Device* device = exports.CreateDevice(DeviceName);
    // Read before DeleteDevice, so that the figures cover the creation alone.
    const AllocationTotals seen = window.Elapsed();
    exports.DeleteDevice(device);
    if (device == nullptr || seen.count == 0)
        throw std::runtime_error("the module's allocations do not reach the counting operator new");
}

} // namespace VeltBench
