// A small device module of the tests' own, spoken to only through the host interface: the
// stand-in shutter with a handful of properties, and a device of another kind. When
// FAKE_DEVICE_LOG names a file, the lifecycle calls a host makes are appended to it, one per
// line; when FAKE_DEVICE_FAIL_SHUTDOWN is 1, Shutdown fails.
#include "module_exports.h"
#include "stand_in_shutter.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef FAKE_INTERFACE_VERSION
// Default only: a build may define another number, which GetDeviceInterfaceVersion then reports to
// the host.
#  define FAKE_INTERFACE_VERSION 53
#endif

namespace {

// Codes of this device's own, beyond those of the interface.
constexpr int NotInitialized = 1001;
constexpr int ReadOnlyProperty = 1002;
constexpr int ReleaseFailed = 1003;

// Opens and closes the file for each event, so every line is written out before the call returns.
// Without the variable, or when the file can't be opened, the event is dropped silently.
void Log(const char* event)
{
    const char* path = std::getenv("FAKE_DEVICE_LOG");
    if (path == nullptr)
        return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", event);
        std::fclose(file);
    }
}

bool CopyOut(char* buffer, const std::string& text)
{
    // The capacity includes the ending zero, so the longest text accepted is one character
    // shorter. A longer one is refused whole, not cut, and leaves the buffer as it was.
    if (text.size() >= Velt::HostStringCapacity)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// The flags after the type are bound, readOnly and preInit. None is bound, so no handler runs for
// them. The order here is the order GetPropertyNameAt lists.
std::vector<StandInProperty> FakeProperties()
{
    StandInProperty serial{"Serial", "FK-0001", Velt::StringType, false, true, true, {}};
    StandInProperty level{"Level", "0", Velt::IntegerType, false, false, false, {}};
    level.hasLimits = true;
    // The lower limit stays at its default of 0, giving 0 to 255.
    level.upper = 255;
    StandInProperty gain{"Gain", "1.5", Velt::FloatType, false, false, false, {}};
    gain.hasLimits = true;
    gain.lower = 0.25;
    gain.upper = 4;
    StandInProperty mode{"Mode", "slow", Velt::StringType, false, false, false, {"fast", "slow"}};
    StandInProperty outName{"Out Name", "line one", Velt::StringType, false, false, false, {}};
    return {serial, level, gain, mode, outName};
}

// The stand-in shutter with what a device outside this framework may do and velthost must
// show as it stands: properties from creation on, listed in its own order, codes and texts
// of its own, floats in their shortest form, and a kind other than shutter.
class FakeDevice final : public CStandInShutterBase<FakeDevice> {
public:
    explicit FakeDevice(Velt::DeviceType kind) : CStandInShutterBase(FakeProperties(), "FakeShutter"), kind(kind)
    {
        Log("create");
        // Made here rather than in Initialize, so a host can read them on a device it has not
        // initialized yet.
        CreateProperties();
        usesDelay = true;
        SetDelay(2.5);
    }
    ~FakeDevice() { Log("delete"); }

    int ReadProperty(const char* name, char* value) override
    {
        // The base fills the buffer first; only a successful read of a float property is then
        // rewritten in place, so that a text such as 1.5000 becomes 1.5.
        const int result = CStandInShutterBase::ReadProperty(name, value);
        Velt::PropertyType type = Velt::StringType;
        if (result == Velt::DeviceOk && QueryPropertyType(name, type) == Velt::DeviceOk && type == Velt::FloatType) {
            double number = 0;
            std::from_chars(value, value + std::strlen(value), number);
            *std::to_chars(value, value + Velt::HostStringCapacity - 1, number).ptr = '\0';
        }
        return result;
    }
    int WriteProperty(const char* name, const char* value) override
    {
        bool readOnly = false;
        // Refused here with the device's own code before the base sees the write. When the query
        // fails, as for a name it does not know, the base gives the answer.
        if (QueryReadOnly(name, readOnly) == Velt::DeviceOk && readOnly)
            return ReadOnlyProperty;
        return CStandInShutterBase::WriteProperty(name, value);
    }
    bool GetPropertyNameAt(unsigned index, char* name) override
    {
        return index < PropertyList().size() && CopyOut(name, PropertyList()[index].name);
    }
    bool DescribeError(int code, char* text) noexcept override
    {
        // Two codes of the interface get this device's wording. For a code not listed the buffer
        // stays untouched and false tells the caller there is no text.
        switch (code) {
        case Velt::InvalidPropertyName:
            return CopyOut(text, "fake: no such property");
        case Velt::InvalidPropertyValue:
            return CopyOut(text, "fake: value not accepted");
        case NotInitialized:
            return CopyOut(text, "fake: initialize the device first");
        case ReadOnlyProperty:
            return CopyOut(text, "fake: the property is read-only");
        case ReleaseFailed:
            return CopyOut(text, "fake: the lines could not be released");
        default:
            return false;
        }
    }
    int Initialize() override
    {
        Log("Initialize");
        // Does not call the base version, which would create the properties a second time.
        initialized = true;
        return Velt::DeviceOk;
    }
    int Shutdown() override
    {
        Log("Shutdown");
        // Cleared before the result is chosen, so even a Shutdown that answers ReleaseFailed
        // leaves the device needing Initialize again.
        initialized = false;
        // Read at each call, so the failure can be switched while the module is loaded; only the
        // exact text 1 counts.
        const char* fail = std::getenv("FAKE_DEVICE_FAIL_SHUTDOWN");
        return fail != nullptr && std::strcmp(fail, "1") == 0 ? ReleaseFailed : Velt::DeviceOk;
    }
    Velt::DeviceType GetDeviceType() override { return kind; }
    int SetOpen(bool value) override
    {
        // Only setting the shutter needs Initialize; reading its state through the inherited
        // GetOpen does not.
        if (!initialized)
            return NotInitialized;
        return CStandInShutterBase::SetOpen(value);
    }

private:
    Velt::DeviceType kind;
    bool initialized = false;
};

struct CatalogueEntry {
    const char* name;
    const char* description;
    Velt::DeviceType kind;
};

// Index order is the order the host sees. GetNumberOfDevices states the number of entries by
// itself, so a new entry must be added there too.
const CatalogueEntry Catalogue[] = {
    {"FakeShutter", "A shutter for testing velthost", Velt::ShutterDeviceType},
    {"FakeMeter", "A device of another kind", static_cast<Velt::DeviceType>(5)},
};
// Until InitializeModuleData sets it, the module reports no devices, names or descriptions.
// CreateDevice does not look at it.
bool catalogueFilled = false;

} // namespace

void InitializeModuleData() { catalogueFilled = true; }

unsigned GetNumberOfDevices() { return catalogueFilled ? 2 : 0; }

bool GetDeviceName(unsigned index, char* buffer, unsigned bufferLength)
{
    // The index is checked before the table is touched. The length needs room for the ending zero:
    // FakeShutter has 11 characters and fits a buffer of 12, not 11.
    if (index >= GetNumberOfDevices() || std::strlen(Catalogue[index].name) >= bufferLength)
        return false;
    std::strcpy(buffer, Catalogue[index].name);
    return true;
}

bool GetDeviceDescription(const char* deviceName, char* buffer, unsigned bufferLength)
{
    for (const CatalogueEntry& entry : Catalogue) {
        if (catalogueFilled && std::strcmp(entry.name, deviceName) == 0 &&
            std::strlen(entry.description) < bufferLength) {
            std::strcpy(buffer, entry.description);
            return true;
        }
    }
    return false;
}

int GetModuleVersion() { return 1; }

int GetDeviceInterfaceVersion() { return FAKE_INTERFACE_VERSION; }

// The kind from the table is the only difference between the devices made here. A null or unknown
// name gives null; the caller owns the result and returns it through DeleteDevice.
Velt::Device* CreateDevice(const char* deviceName)
{
    for (const CatalogueEntry& entry : Catalogue) {
        if (deviceName != nullptr && std::strcmp(entry.name, deviceName) == 0)
            return new FakeDevice(entry.kind);
    }
    return nullptr;
}

void DeleteDevice(Velt::Device* device) { Velt::DestroyDevice(device); }
