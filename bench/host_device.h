// The shutter device as a host reaches it: the module loaded by path, its exports resolved,
// one device created and initialized through them. Shared by the benchmarks and the test.
#ifndef VELT_BENCH_HOST_DEVICE_H
#define VELT_BENCH_HOST_DEVICE_H

#include "module_loader.h"
#include "velt_device.h"

namespace VeltBench {

constexpr const char* DeviceName = "HolbrinNI6501";

// Clears the simulator's fault rules and call log. Throws std::runtime_error when its log
// or VCD is on: both are read from the environment when it loads and would be measured.
void PrepareSimulator();

// The module loaded and its catalogue filled. Throws std::runtime_error when it cannot be.
class HostModule {
public:
    HostModule();
    HostModule(const HostModule&) = delete;
    HostModule& operator=(const HostModule&) = delete;

    ModuleExports& Exports() { return exports; }

private:
    LoadedModule module;
    ModuleExports exports;
};

// One device created and initialized; shut down and deleted at the end.
class HostDevice {
public:
    HostDevice();
    ~HostDevice();
    HostDevice(const HostDevice&) = delete;
    HostDevice& operator=(const HostDevice&) = delete;

    Velt::Device& Device() { return *device; }
    // The module creates only shutters.
    Velt::Shutter& Shutter() { return *static_cast<Velt::Shutter*>(device); }

private:
    HostModule module;
    Velt::Device* device = nullptr;
};

// Throws std::runtime_error unless creating a device inside the module is seen by the
// counting operator new: without that, every count of a host call would read zero.
void RequireModuleAllocationsCounted(ModuleExports& exports);

} // namespace VeltBench

#endif // VELT_BENCH_HOST_DEVICE_H
