// What one device costs in heap memory: the module's device from CreateDevice through
// Initialize, the driver's share of that, and the property table per property.
#ifndef VELT_BENCH_DEVICE_MEMORY_H
#define VELT_BENCH_DEVICE_MEMORY_H

#include "counting_allocator.h"
#include "module_loader.h"

namespace VeltBench {

using VeltTest::AllocationTotals;
using VeltTest::AllocationWindow;

struct DeviceMemory {
    // CreateDevice through Initialize, the simulated driver's allocations included.
    AllocationTotals device;
    // A task and channel like the device's, made straight in the simulated driver.
    AllocationTotals driverShare;
    // A framework shutter with tableCount bound integer properties, created and initialized.
    AllocationTotals table;
    unsigned tableCount = 0;
};

// Throws std::runtime_error when a device cannot be created or initialized.
DeviceMemory MeasureDeviceMemory(ModuleExports& exports);

} // namespace VeltBench

#endif // VELT_BENCH_DEVICE_MEMORY_H
