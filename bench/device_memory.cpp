// Measuring the memory of one device with the counting operator new, before the timed
// benchmarks run: each figure is the bytes requested while the thing was built.
#include "device_memory.h"

#include "host_device.h"
#include "nicaiu_sim.h"
#include "stand_in_shutter.h"

#include <memory>
#include <stdexcept>

namespace VeltBench {

DeviceMemory MeasureDeviceMemory(ModuleExports& exports)
{
    DeviceMemory memory;
    {
        // Before the device exists, so that port 1 is free.
        const AllocationWindow window;
        DAQmxTaskHandle task = nullptr;
        const bool created = DAQmxCreateTask("", &task) == 0 &&
                             DAQmxCreateDOChan(task, "Dev1/port1/line0:7", "", DAQmx_Val_ChanForAllLines) == 0;
        memory.driverShare = window.Elapsed();
        DAQmxClearTask(task);
        if (!created)
            throw std::runtime_error("the simulator refused a task on Dev1/port1");
    }
    {
        const AllocationWindow window;
        Velt::Device* device = exports.CreateDevice(DeviceName);
        const bool initialized = device != nullptr && device->Initialize() == Velt::DeviceOk;
        memory.device = window.Elapsed();
        if (device != nullptr)
            device->Shutdown();
        exports.DeleteDevice(device);
        if (!initialized)
            throw std::runtime_error(std::string(DeviceName) + " did not initialize");
    }
    {
        memory.tableCount = 10000;
        // Made before the window: what is counted is the property table Initialize fills.
        CStandInShutter device(CStandInShutter::Numbered(memory.tableCount), "WideShutter", false);
        const AllocationWindow window;
        device.Initialize();
        memory.table = window.Elapsed();
    }
    return memory;
}

} // namespace VeltBench
