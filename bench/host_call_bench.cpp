// The host's calls through Velt::Device on the device the loaded module created, and the
// floor they are held against: the same eight-line write made straight into the driver.
#include "bench_names.h"
#include "host_device.h"
#include "measure.h"
#include "nicaiu_sim.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace VeltBench {
namespace {

// "Value" 421 drives lines 0, 2, 5 and 7: the floor writes the same eight levels.
constexpr const char* ValueText = "421";
constexpr DAQmxUInt8 ValueLevels[8] = {1, 0, 1, 0, 0, 1, 0, 1};
constexpr int UnknownErrorCode = 12345;
// Name, Description, Shutter, Value and the eight line properties.
constexpr unsigned DevicePropertyCount = 12;

// A task of its own on port 0, so that it never holds the device's port 1.
class FloorTask {
public:
    FloorTask()
    {
        if (DAQmxCreateTask("", &task) != 0 ||
            DAQmxCreateDOChan(task, "Dev1/port0/line0:7", "", DAQmx_Val_ChanForAllLines) != 0)
            throw std::runtime_error("the simulator refused the floor's task");
    }
    ~FloorTask()
    {
        DAQmxStopTask(task);
        DAQmxClearTask(task);
    }
    FloorTask(const FloorTask&) = delete;
    FloorTask& operator=(const FloorTask&) = delete;

    // The device's write: one sample of eight lines, auto start, grouped by channel.
    bool Write() const
    {
        return DAQmxWriteDigitalLines(task, 1, 1, 10.0, DAQmx_Val_GroupByChannel, ValueLevels, nullptr, nullptr) == 0;
    }

private:
    DAQmxTaskHandle task = nullptr;
};

// The write's time over the floor's, each round timing a batch of writes and a batch of
// floor calls back to back: both see the same load, whatever runs beside them. The median
// over the rounds; the order within a round alternates so that neither always goes first.
double PairedRatio(benchmark::State& state, Velt::Device& device, const FloorTask& floor)
{
    constexpr int Batch = 200;
    using Clock = std::chrono::steady_clock;
    const auto timeWrites = [&] {
        const Clock::time_point start = Clock::now();
        for (int call = 0; call < Batch; ++call)
            benchmark::DoNotOptimize(device.WriteProperty("Value", ValueText));
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto timeFloor = [&] {
        const Clock::time_point start = Clock::now();
        for (int call = 0; call < Batch; ++call)
            benchmark::DoNotOptimize(floor.Write());
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> ratios;
    ratios.reserve(static_cast<std::size_t>(state.max_iterations));
    bool writesFirst = true;
    for (auto _ : state) {
        double writes = 0.0;
        double floorTime = 0.0;
        if (writesFirst) {
            writes = timeWrites();
            floorTime = timeFloor();
        } else {
            floorTime = timeFloor();
            writes = timeWrites();
        }
        writesFirst = !writesFirst;
        ratios.push_back(writes / floorTime);
    }
    if (ratios.empty())
        return 0.0;
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    return *middle;
}

// Registers a benchmark of one call on an initialized device, opened first when asked.
// An iteration that makes several host calls says how many.
template <class Call>
void RegisterOnDevice(const std::string& name, bool open, Call call, double callsPerIteration = 1.0)
{
    Register(name, [open, call, callsPerIteration](benchmark::State& state) {
        HostDevice host;
        if (open && host.Shutter().SetOpen(true) != Velt::DeviceOk)
            throw std::runtime_error("the shutter did not open");
        Velt::Device& device = host.Device();
        MeasureCall(
            state, [&] { return call(host, device); }, callsPerIteration);
    });
}

} // namespace

void RegisterHostCallBenchmarks()
{
    Register(FloorName, [](benchmark::State& state) {
        const FloorTask floor;
        MeasureCall(state, [&] { return floor.Write(); });
    });

    RegisterOnDevice(WriteValueOpenName, true, [](HostDevice&, Velt::Device& device) {
        return device.WriteProperty("Value", ValueText) == Velt::DeviceOk;
    });
    Register(PairedName, [](benchmark::State& state) {
        HostDevice host;
        const FloorTask floor;
        if (host.Shutter().SetOpen(true) != Velt::DeviceOk)
            throw std::runtime_error("the shutter did not open");
        state.counters[PairedRatioCounter] = PairedRatio(state, host.Device(), floor);
    });
    RegisterOnDevice("WriteProperty(Value) closed", false, [](HostDevice&, Velt::Device& device) {
        return device.WriteProperty("Value", ValueText) == Velt::DeviceOk;
    });
    RegisterOnDevice("WriteProperty(Direct Digital Out 3) open", true, [](HostDevice&, Velt::Device& device) {
        return device.WriteProperty("Direct Digital Out 3", "1") == Velt::DeviceOk;
    });

    for (const char* name : {"Value", "Shutter", "Name"}) {
        RegisterOnDevice(std::string("ReadProperty(") + name + ")", false, [name](HostDevice&, Velt::Device& device) {
            char value[Velt::HostStringCapacity];
            return device.ReadProperty(name, value) == Velt::DeviceOk;
        });
    }

    RegisterOnDevice("SetOpen(true)", false,
                     [](HostDevice& host, Velt::Device&) { return host.Shutter().SetOpen(true) == Velt::DeviceOk; });
    RegisterOnDevice("SetOpen(false)", false,
                     [](HostDevice& host, Velt::Device&) { return host.Shutter().SetOpen(false) == Velt::DeviceOk; });

    RegisterOnDevice(
        "GetPropertyCount+12 GetPropertyNameAt", false,
        [](HostDevice&, Velt::Device& device) {
            char name[Velt::HostStringCapacity];
            const unsigned count = device.GetPropertyCount();
            bool found = count == DevicePropertyCount;
            for (unsigned index = 0; index < count; ++index)
                found = device.GetPropertyNameAt(index, name) && found;
            return found;
        },
        1 + DevicePropertyCount);
    RegisterOnDevice("HasProperty(Value)", false,
                     [](HostDevice&, Velt::Device& device) { return device.HasProperty("Value"); });
    RegisterOnDevice(
        "CountAllowedValues+2 GetAllowedValueAt(Shutter)", false,
        [](HostDevice&, Velt::Device& device) {
            char value[Velt::HostStringCapacity];
            const unsigned count = device.CountAllowedValues("Shutter");
            bool found = count != 0;
            for (unsigned index = 0; index < count; ++index)
                found = device.GetAllowedValueAt("Shutter", index, value) && found;
            return found;
        },
        1 + 2);

    RegisterOnDevice("DescribeError(3)", false, [](HostDevice&, Velt::Device& device) {
        char text[Velt::HostStringCapacity];
        return device.DescribeError(Velt::InvalidPropertyValue, text);
    });
    RegisterOnDevice("DescribeError(unknown)", false, [](HostDevice&, Velt::Device& device) {
        char text[Velt::HostStringCapacity];
        return !device.DescribeError(UnknownErrorCode, text);
    });

    Register(LifecycleName, [](benchmark::State& state) {
        HostModule module;
        ModuleExports& exports = module.Exports();
        MeasureCall(state, [&] {
            Velt::Device* device = exports.CreateDevice(DeviceName);
            const bool cycled =
                device != nullptr && device->Initialize() == Velt::DeviceOk && device->Shutdown() == Velt::DeviceOk;
            exports.DeleteDevice(device);
            return cycled;
        });
    });
}

} // namespace VeltBench
