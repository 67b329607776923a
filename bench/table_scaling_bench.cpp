// How a host call's cost grows with the device's property count: lookups by name may grow
// with its logarithm at most, walking every name in order linearly (constant per name).
#include "bench_names.h"
#include "measure.h"
#include "stand_in_shutter.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace VeltBench {
namespace {

// Destroyed through the interface, as a host destroys a device.
struct DestroyAsHostDoes {
    void operator()(Velt::Device* device) const noexcept { Velt::DestroyDevice(device); }
};

// Through the host interface, as a host holds a device: count bound integer properties
// whose handlers do nothing, so that what is measured is the table and the call around them.
std::unique_ptr<Velt::Device, DestroyAsHostDoes> WideDevice(unsigned count)
{
    std::unique_ptr<CStandInShutter, DestroyAsHostDoes> device{
        new CStandInShutter(CStandInShutter::Numbered(count), "WideShutter", false)};
    if (device->Initialize() != Velt::DeviceOk)
        throw std::runtime_error("the wide shutter did not initialize");
    return device;
}

// A name from the middle of the order.
std::string LookedUpName(unsigned count) { return CStandInShutter::NumberedName(count / 2); }

template <class Call>
void RegisterLookup(const char* what, Call call)
{
    Register(std::string(TablePrefix) + what,
             [call](benchmark::State& state) {
                 const auto count = static_cast<unsigned>(state.range(0));
                 const auto device = WideDevice(count);
                 const std::string name = LookedUpName(count);
                 MeasureCall(state, [&] { return call(*device, name.c_str()); });
                 state.SetComplexityN(state.range(0));
             })
        ->RangeMultiplier(10)
        ->Range(10, 10000)
        ->Complexity(benchmark::oAuto);
}

} // namespace

void RegisterTableScalingBenchmarks()
{
    RegisterLookup("WriteProperty", [](Velt::Device& device, const char* name) {
        return device.WriteProperty(name, "7") == Velt::DeviceOk;
    });
    RegisterLookup("ReadProperty", [](Velt::Device& device, const char* name) {
        char value[Velt::HostStringCapacity];
        return device.ReadProperty(name, value) == Velt::DeviceOk;
    });
    RegisterLookup("HasProperty", [](Velt::Device& device, const char* name) { return device.HasProperty(name); });

    // One iteration walks every name, as a property browser does: linear in the count. The
    // fitted curve of each family is printed after it; the summary checks the bounds.
    Register(std::string(TablePrefix) + "GetPropertyNameAt all",
             [](benchmark::State& state) {
                 const auto count = static_cast<unsigned>(state.range(0));
                 const auto device = WideDevice(count);
                 MeasureCall(
                     state,
                     [&] {
                         char name[Velt::HostStringCapacity];
                         bool found = true;
                         for (unsigned index = 0; index < count; ++index)
                             found = device->GetPropertyNameAt(index, name) && found;
                         return found;
                     },
                     count);
                 state.SetComplexityN(state.range(0));
             })
        ->RangeMultiplier(10)
        ->Range(10, 10000)
        ->Complexity(benchmark::oAuto);
}

} // namespace VeltBench
