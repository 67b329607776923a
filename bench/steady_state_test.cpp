// The host calls a host repeats many times a second allocate nothing once each has been made
// once: counted through the loaded module, the simulated driver's write path included.
#include "counting_allocator.h"
#include "host_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using VeltTest::AllocationWindow;

constexpr int Repetitions = 1000;

// Before the device exists: preparing resets the simulator, which ends every task.
struct PreparedSimulator {
    PreparedSimulator() { VeltBench::PrepareSimulator(); }
};

class SteadyState : public ::testing::Test {
protected:
    // Allocations over many calls after a first one; the first must succeed, or an error
    // path would be counted instead.
    template <class Call>
    std::uint64_t AllocationsAfterFirst(Call call)
    {
        EXPECT_TRUE(call());
        const AllocationWindow window;
        for (int repetition = 0; repetition < Repetitions; ++repetition)
            call();
        return window.Elapsed().count;
    }

    PreparedSimulator simulator;
    VeltBench::HostDevice host;
    Velt::Device& device = host.Device();
    char text[Velt::HostStringCapacity] = {};
};

TEST(AllocationCounter, SeesAllocationsInsideTheModule)
{
    VeltBench::HostModule module;
    EXPECT_NO_THROW(VeltBench::RequireModuleAllocationsCounted(module.Exports()));
}

TEST_F(SteadyState, WritesOnAnOpenAndAClosedShutter)
{
    EXPECT_EQ(AllocationsAfterFirst([&] { return device.WriteProperty("Value", "421") == Velt::DeviceOk; }), 0u)
        << "Value, closed";
    ASSERT_EQ(host.Shutter().SetOpen(true), Velt::DeviceOk);
    EXPECT_EQ(AllocationsAfterFirst([&] { return device.WriteProperty("Value", "421") == Velt::DeviceOk; }), 0u)
        << "Value, open";
    EXPECT_EQ(
        AllocationsAfterFirst([&] { return device.WriteProperty("Direct Digital Out 3", "1") == Velt::DeviceOk; }), 0u)
        << "Direct Digital Out 3, open";
    // A script toggling the shutter through its property.
    int shutter = 0;
    EXPECT_EQ(AllocationsAfterFirst(
                  [&] { return device.WriteProperty("Shutter", (shutter ^= 1) != 0 ? "1" : "0") == Velt::DeviceOk; }),
              0u)
        << "Shutter";
}

TEST_F(SteadyState, OpeningAndClosing)
{
    EXPECT_EQ(AllocationsAfterFirst([&] { return host.Shutter().SetOpen(true) == Velt::DeviceOk; }), 0u);
    EXPECT_EQ(AllocationsAfterFirst([&] { return host.Shutter().SetOpen(false) == Velt::DeviceOk; }), 0u);
}

// What a property browser does on every refresh: every name, every value, the allowed
// values; names of different lengths in turn, as they come.
TEST_F(SteadyState, RefreshingAPropertyBrowser)
{
    const std::uint64_t allocations = AllocationsAfterFirst([&] {
        bool ok = device.GetPropertyCount() == 12;
        for (unsigned index = 0; ok && index < device.GetPropertyCount(); ++index) {
            char name[Velt::HostStringCapacity];
            ok = device.GetPropertyNameAt(index, name) && device.HasProperty(name) &&
                 device.ReadProperty(name, text) == Velt::DeviceOk;
            const unsigned allowed = device.CountAllowedValues(name);
            for (unsigned value = 0; ok && value < allowed; ++value)
                ok = device.GetAllowedValueAt(name, value, text);
        }
        return ok;
    });
    EXPECT_EQ(allocations, 0u);
}

TEST_F(SteadyState, ErrorTexts)
{
    EXPECT_EQ(AllocationsAfterFirst([&] { return device.DescribeError(Velt::InvalidPropertyValue, text); }), 0u)
        << "known code";
    EXPECT_EQ(AllocationsAfterFirst([&] { return !device.DescribeError(12345, text); }), 0u) << "unknown code";
    // A failed read of a long name, then its text: the name goes into the error detail.
    const std::string longName(300, 'x');
    EXPECT_EQ(AllocationsAfterFirst([&] {
                  return device.ReadProperty(longName.c_str(), text) == Velt::InvalidPropertyName &&
                         device.DescribeError(Velt::InvalidPropertyName, text);
              }),
              0u)
        << "unknown name";
}

} // namespace
