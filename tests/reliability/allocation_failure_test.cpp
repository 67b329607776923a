// Memory running out inside every host call of a session. The module is loaded as a host
// loads it; for each call, and for every N, the N-th allocation inside it and all later ones
// fail. No exception may reach the host: the call answers its failure (DeviceError, false,
// 0, null) and leaves the device as it was, or succeeds; either way the rest of the session
// then runs exactly as without the failure, and nothing is left allocated at the end.
#include "counting_allocator.h"
#include "module_loader.h"
#include "nicaiu_sim.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using VeltTest::AllocationsFailFrom;
using VeltTest::LiveAllocations;

const char* const DeviceName = "HolbrinNI6501";
// Longer than any string keeps without allocating.
const std::string LongLabel(100, 'L');
const std::string LongDescription(200, 'D');

// The module and one device, as a host holds them.
struct Session {
    LoadedModule module{VELT_MODULE_PATH};
    ModuleExports exports;
    Velt::Device* device = nullptr;

    Velt::Shutter& Shutter() { return *static_cast<Velt::Shutter*>(device); }
};

// One host call and what it answers (a code, a bool or count as a number, a device as 1 or 0).
struct Step {
    std::string name;
    std::function<long long(Session&)> call;
    long long success;
    long long failure;
    // A failed Initialize keeps the properties it made; everything else is left as it was.
    bool keepsWhatItMade = false;
};

long long Code(int code) { return code; }

// A property as a host finds it on an initialized device, and what the session writes to
// it: to a read-only one a write that is ignored, else an allowed value other than the one it
// reads, or a number.
struct ListedProperty {
    std::string name;
    std::string newValue;
};

ListedProperty Describe(Velt::Device& device, const char* name)
{
    ListedProperty property{name, "165"};
    bool readOnly = false;
    device.QueryReadOnly(name, readOnly);
    if (readOnly) {
        property.newValue = "changed";
        return property;
    }
    char current[Velt::HostStringCapacity] = {};
    char allowed[Velt::HostStringCapacity] = {};
    device.ReadProperty(name, current);
    for (unsigned index = 0; index < device.CountAllowedValues(name); ++index) {
        if (device.GetAllowedValueAt(name, index, allowed) && std::string(allowed) != current) {
            property.newValue = allowed;
            break;
        }
    }
    return property;
}

// The device's properties, listed once from a device of the built module as a host lists
// them, so that the session follows the device's own table.
const std::vector<ListedProperty>& ListedProperties()
{
    static const std::vector<ListedProperty> listed = [] {
        std::vector<ListedProperty> properties;
        NicaiuSimReset();
        Session s;
        if (s.exports.Resolve(s.module))
            s.device = s.exports.CreateDevice(DeviceName);
        if (s.device != nullptr && s.device->Initialize() == Velt::DeviceOk) {
            char name[Velt::HostStringCapacity];
            for (unsigned index = 0; index < s.device->GetPropertyCount(); ++index) {
                if (s.device->GetPropertyNameAt(index, name))
                    properties.push_back(Describe(*s.device, name));
            }
            s.device->Shutdown();
        }
        if (s.device != nullptr)
            s.exports.DeleteDevice(s.device);
        NicaiuSimReset();
        return properties;
    }();
    return listed;
}

std::vector<Step> SessionSteps()
{
    std::vector<Step> steps;
    steps.push_back({"InitializeModuleData",
                     [](Session& s) {
                         s.exports.InitializeModuleData();
                         return static_cast<long long>(s.exports.GetNumberOfDevices());
                     },
                     1, 0});
    steps.push_back({"CreateDevice",
                     [](Session& s) {
                         s.device = s.exports.CreateDevice(DeviceName);
                         return s.device != nullptr ? 1LL : 0LL;
                     },
                     1, 0});
    steps.push_back({"Initialize", [](Session& s) { return Code(s.device->Initialize()); }, 0, 1, true});
    for (const ListedProperty& property : ListedProperties()) {
        const std::string name = property.name;
        steps.push_back({"Read " + name,
                         [name](Session& s) {
                             char value[Velt::HostStringCapacity];
                             return Code(s.device->ReadProperty(name.c_str(), value));
                         },
                         0, 1});
    }
    for (const ListedProperty& property : ListedProperties()) {
        const std::string name = property.name;
        const std::string value = property.newValue;
        steps.push_back(
            {"Write " + name,
             [name, value](Session& s) { return Code(s.device->WriteProperty(name.c_str(), value.c_str())); }, 0, 1});
    }
    // A setter answers nothing: what shows is whether the text changed.
    steps.push_back({"SetLabel",
                     [](Session& s) {
                         s.device->SetLabel(LongLabel.c_str());
                         return 0LL;
                     },
                     0, 0});
    steps.push_back({"GetLabel",
                     [](Session& s) {
                         char label[Velt::HostStringCapacity];
                         return s.device->GetLabel(label) ? 1LL : 0LL;
                     },
                     1, 0});
    steps.push_back({"SetDescription",
                     [](Session& s) {
                         s.device->SetDescription(LongDescription.c_str());
                         return 0LL;
                     },
                     0, 0});
    steps.push_back({"GetDescription",
                     [](Session& s) {
                         char description[Velt::HostStringCapacity];
                         return s.device->GetDescription(description) ? 1LL : 0LL;
                     },
                     1, 0});
    steps.push_back({"SetOpen(true)", [](Session& s) { return Code(s.Shutter().SetOpen(true)); }, 0, 1});
    steps.push_back({"SetOpen(false)", [](Session& s) { return Code(s.Shutter().SetOpen(false)); }, 0, 1});
    steps.push_back({"Shutdown", [](Session& s) { return Code(s.device->Shutdown()); }, 0, 1});
    steps.push_back({"DeleteDevice",
                     [](Session& s) {
                         s.exports.DeleteDevice(s.device);
                         s.device = nullptr;
                         return 0LL;
                     },
                     0, 0});
    return steps;
}

const std::vector<Step>& Steps()
{
    static const std::vector<Step> steps = SessionSteps();
    return steps;
}

std::string Port1()
{
    DAQmxUInt8 levels[8] = {};
    std::string text = "lines ";
    if (NicaiuSimGetPortLevels("Dev1", 1, levels) != 0)
        return text + "unreadable";
    for (const DAQmxUInt8 level : levels)
        text += static_cast<char>('0' + level);
    return text;
}

// Everything a host can see of the module, the device and the driver, as one text.
std::string Snapshot(Session& s)
{
    std::string text = "devices " + std::to_string(s.exports.GetNumberOfDevices()) + ", driver tasks " +
                       std::to_string(NicaiuSimLiveTaskCount()) + ", " + Port1() + "\n";
    if (s.device == nullptr)
        return text + "no device\n";
    char buffer[Velt::HostStringCapacity];
    bool open = false;
    s.Shutter().GetOpen(open);
    text += open ? "open" : "closed";
    s.device->GetLabel(buffer);
    text += std::string(", label ") + buffer;
    s.device->GetDescription(buffer);
    text += std::string(", description ") + buffer + "\n";
    for (unsigned index = 0; index < s.device->GetPropertyCount(); ++index) {
        if (!s.device->GetPropertyNameAt(index, buffer)) {
            text += "no name at " + std::to_string(index) + "\n";
            continue;
        }
        const std::string name = buffer;
        bool readOnly = false;
        s.device->QueryReadOnly(name.c_str(), readOnly);
        Velt::PropertyType type = Velt::StringType;
        s.device->QueryPropertyType(name.c_str(), type);
        text += name + (readOnly ? " read-only" : "") + " type " + std::to_string(type) + " = ";
        text += s.device->ReadProperty(name.c_str(), buffer) == Velt::DeviceOk ? buffer : "(unreadable)";
        for (unsigned allowed = 0; allowed < s.device->CountAllowedValues(name.c_str()); ++allowed) {
            if (s.device->GetAllowedValueAt(name.c_str(), allowed, buffer))
                text += std::string(allowed == 0 ? " of " : ",") + buffer;
        }
        text += "\n";
    }
    return text;
}

// The session without failures: each step's answer, and the snapshot before the first step
// and after each (snapshots[i + 1] after step i).
struct Reference {
    std::vector<long long> answers;
    std::vector<std::string> snapshots;
};

class MemoryRunsOutInside : public ::testing::TestWithParam<std::size_t> {
protected:
    static void SetUpTestSuite()
    {
        VeltTest::SpareAllocationsOfLibraryAt(reinterpret_cast<const void*>(&NicaiuSimReset));
        reference = new Reference();
        NicaiuSimReset();
        Session s;
        ASSERT_TRUE(s.module.IsLoaded()) << s.module.Error();
        ASSERT_TRUE(s.exports.Resolve(s.module)) << s.module.Error();
        reference->snapshots.push_back(Snapshot(s));
        for (const Step& step : Steps()) {
            reference->answers.push_back(step.call(s));
            reference->snapshots.push_back(Snapshot(s));
        }
    }

    static void TearDownTestSuite()
    {
        delete reference;
        reference = nullptr;
    }

    // Runs the steps from `first` to the end, checking each against the reference.
    static void FinishSession(Session& s, std::size_t first)
    {
        for (std::size_t later = first; later < Steps().size(); ++later) {
            SCOPED_TRACE("then " + Steps()[later].name);
            EXPECT_EQ(Steps()[later].call(s), reference->answers[later]);
            EXPECT_EQ(Snapshot(s), reference->snapshots[later + 1]);
        }
    }

    // One session in which memory runs out at the nth allocation of step `failing`; false
    // when the step made fewer than n allocations, so that nothing failed.
    static bool SessionWithFailure(std::size_t failing, std::size_t nth)
    {
        const Step& step = Steps()[failing];
        Session s;
        if (!s.exports.Resolve(s.module))
            return false;
        for (std::size_t earlier = 0; earlier < failing; ++earlier)
            Steps()[earlier].call(s);
        // Not read from this device: a snapshot's own calls would make the step's first
        // allocations (a read's scratch text, say) before memory runs out.
        const std::string& before = reference->snapshots[failing];

        long long answer = 0;
        bool failed = false;
        {
            AllocationsFailFrom memoryRunsOut(nth);
            answer = step.call(s);
            failed = memoryRunsOut.Failed();
        }
        if (!failed) {
            EXPECT_EQ(answer, reference->answers[failing]);
            FinishSession(s, failing + 1);
            return false;
        }
        const std::string after = Snapshot(s);
        if (answer == reference->answers[failing] && after == reference->snapshots[failing + 1]) {
            // The failure was absorbed inside and the call did its work.
            FinishSession(s, failing + 1);
            return true;
        }
        EXPECT_EQ(answer, step.failure);
        if (step.keepsWhatItMade) {
            EXPECT_EQ(NicaiuSimLiveTaskCount(), 0u) << "the task opened by the failed call stays";
        } else {
            EXPECT_EQ(after, before) << "the failed call changed what a host sees";
        }
        // The device stays usable: the same call again, and the rest, run as without failure.
        FinishSession(s, failing);
        return true;
    }

    static Reference* reference;
};

Reference* MemoryRunsOutInside::reference = nullptr;

TEST_P(MemoryRunsOutInside, CallAnswersItsFailureAndTheSessionGoesOnAsWithout)
{
    ASSERT_NE(reference, nullptr);
    ASSERT_FALSE(ListedProperties().empty()) << "no properties could be listed from an initialized device";
    ASSERT_EQ(reference->answers.size(), Steps().size());
    const std::size_t failing = GetParam();
    // The session ran as a host expects before any failure is tried.
    ASSERT_EQ(reference->answers[failing], Steps()[failing].success);

    std::size_t nth = 1;
    for (;; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " of " + Steps()[failing].name + " fails");
        NicaiuSimReset();
        const std::size_t liveBefore = LiveAllocations();
        const bool failed = SessionWithFailure(failing, nth);
        EXPECT_EQ(LiveAllocations(), liveBefore) << "blocks left allocated after the module was unloaded";
        if (!failed || HasFailure())
            break;
    }
    RecordProperty("allocations", static_cast<int>(nth - 1));
}

std::string StepName(const ::testing::TestParamInfo<std::size_t>& info)
{
    std::string name;
    for (const char c : Steps()[info.param].name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            name += c;
    }
    return std::to_string(info.param) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(EveryHostCall, MemoryRunsOutInside, ::testing::Range<std::size_t>(0, Steps().size()),
                         StepName);

} // namespace
