// A small device module of the tests' own, spoken to only through the host interface: a
// shutter with a handful of properties, and a device of another kind. When FAKE_DEVICE_LOG
// names a file, the lifecycle calls a host makes are appended to it, one per line; when
// FAKE_DEVICE_FAIL_SHUTDOWN is 1, Shutdown fails.
#include "module_exports.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef FAKE_INTERFACE_VERSION
#define FAKE_INTERFACE_VERSION 53
#endif

namespace {

// Codes of this device's own, beyond those of the interface.
constexpr int NotInitialized = 1001;
constexpr int ReadOnlyProperty = 1002;
constexpr int ReleaseFailed = 1003;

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
    if (text.size() >= Velt::HostStringCapacity)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

struct Property {
    std::string name;
    Velt::PropertyType type;
    std::string value;
    bool readOnly;
    bool preInit;
    bool hasLimits;
    double lower;
    double upper;
    std::vector<std::string> allowed;
};

class FakeDevice final : public Velt::Shutter {
public:
    explicit FakeDevice(Velt::DeviceType kind) : kind(kind) { Log("create"); }
    ~FakeDevice() { Log("delete"); }
#if VELT_DEVICE_DESTROYED_THROUGH_SLOT
    void* Destroy(unsigned flags) noexcept override
    {
        this->~FakeDevice();
        if ((flags & 1u) != 0)
            ::operator delete(this);
        return this;
    }
#endif

    unsigned GetPropertyCount() override { return static_cast<unsigned>(properties.size()); }
    int ReadProperty(const char* name, char* value) override
    {
        const Property* property = Find(name);
        if (property == nullptr)
            return Velt::InvalidPropertyName;
        CopyOut(value, property->value);
        return Velt::DeviceOk;
    }
    int WriteProperty(const char* name, const char* value) override
    {
        Property* property = Find(name);
        if (property == nullptr)
            return Velt::InvalidPropertyName;
        if (property->readOnly)
            return ReadOnlyProperty;
        std::string text = value;
        if (!property->allowed.empty()) {
            bool found = false;
            for (const std::string& allowed : property->allowed)
                found = found || allowed == text;
            if (!found)
                return Velt::InvalidPropertyValue;
        }
        if (property->type != Velt::StringType) {
            double number = 0;
            const char* end = text.c_str() + text.size();
            const std::from_chars_result parsed = std::from_chars(text.c_str(), end, number);
            if (text.empty() || parsed.ec != std::errc{} || parsed.ptr != end)
                return Velt::InvalidPropertyValue;
            if (property->hasLimits && (number < property->lower || number > property->upper))
                return Velt::InvalidPropertyValue;
            // Integers are stored as the device would hold them: whole.
            if (property->type == Velt::IntegerType)
                text = std::to_string(static_cast<long>(number));
        }
        property->value = text;
        return Velt::DeviceOk;
    }
    bool HasProperty(const char* name) override { return Find(name) != nullptr; }
    bool GetPropertyNameAt(unsigned index, char* name) override
    {
        return index < properties.size() && CopyOut(name, properties[index].name);
    }
    int QueryReadOnly(const char* name, bool& readOnly) override
    {
        return Answer(name, [&](const Property& p) { readOnly = p.readOnly; });
    }
    int QueryPreInit(const char* name, bool& preInit) override
    {
        return Answer(name, [&](const Property& p) { preInit = p.preInit; });
    }
    int QueryHasLimits(const char* name, bool& hasLimits) override
    {
        return Answer(name, [&](const Property& p) { hasLimits = p.hasLimits; });
    }
    int QueryLowerLimit(const char* name, double& lowerLimit) override
    {
        return Answer(name, [&](const Property& p) { lowerLimit = p.lower; });
    }
    int QueryUpperLimit(const char* name, double& upperLimit) override
    {
        return Answer(name, [&](const Property& p) { upperLimit = p.upper; });
    }
    int QueryPropertyType(const char* name, Velt::PropertyType& type) override
    {
        return Answer(name, [&](const Property& p) { type = p.type; });
    }
    unsigned CountAllowedValues(const char* name) override
    {
        const Property* property = Find(name);
        return property == nullptr ? 0 : static_cast<unsigned>(property->allowed.size());
    }
    bool GetAllowedValueAt(const char* name, unsigned index, char* value) override
    {
        const Property* property = Find(name);
        return property != nullptr && index < property->allowed.size() && CopyOut(value, property->allowed[index]);
    }
    int QuerySequenceable(const char*, bool& sequenceable) override
    {
        sequenceable = false;
        return Velt::DeviceOk;
    }
    int QuerySequenceMaxLength(const char*, int&) override { return Velt::NotSequenceable; }
    int StartSequence(const char*) override { return Velt::NotSequenceable; }
    int StopSequence(const char*) override { return Velt::NotSequenceable; }
    int ClearSequence(const char*) override { return Velt::NotSequenceable; }
    int AppendToSequence(const char*, const char*) override { return Velt::NotSequenceable; }
    int SendSequence(const char*) override { return Velt::NotSequenceable; }
    bool DescribeError(int code, char* text) override
    {
        switch (code) {
        case Velt::InvalidPropertyName: return CopyOut(text, "fake: no such property");
        case Velt::InvalidPropertyValue: return CopyOut(text, "fake: value not accepted");
        case NotInitialized: return CopyOut(text, "fake: initialize the device first");
        case ReadOnlyProperty: return CopyOut(text, "fake: the property is read-only");
        case ReleaseFailed: return CopyOut(text, "fake: the lines could not be released");
        default: return false;
        }
    }
    bool IsBusy() override { return false; }
    double GetDelay() override { return 2.5; }
    void SetDelay(double) override {}
    bool HasDelay() override { return true; }
    void* GetHostHandle() override { return nullptr; }
    void SetHostHandle(void*) override {}
    void SetLabel(const char*) override {}
    bool GetLabel(char* label) override { return CopyOut(label, ""); }
    void SetModuleName(const char*) override {}
    bool GetModuleName(char* moduleName) override { return CopyOut(moduleName, "fake_device_module"); }
    void SetDescription(const char*) override {}
    bool GetDescription(char* description) override { return CopyOut(description, "fake"); }
    int Initialize() override
    {
        Log("Initialize");
        initialized = true;
        return Velt::DeviceOk;
    }
    int Shutdown() override
    {
        Log("Shutdown");
        initialized = false;
        const char* fail = std::getenv("FAKE_DEVICE_FAIL_SHUTDOWN");
        return fail != nullptr && std::strcmp(fail, "1") == 0 ? ReleaseFailed : Velt::DeviceOk;
    }
    Velt::DeviceType GetDeviceType() override { return kind; }
    bool GetName(char* name) override { return CopyOut(name, "FakeShutter"); }
    void SetHostCallback(void*) override {}
    int HookA() override { return Velt::UnsupportedCommand; }
    int HookB() override { return Velt::UnsupportedCommand; }
    int HookC() override { return Velt::UnsupportedCommand; }
    int HookD() override { return Velt::UnsupportedCommand; }
    int HookE() override { return Velt::UnsupportedCommand; }
    int HookF() override { return Velt::UnsupportedCommand; }
    int ProbeStatus() override { return Velt::DeviceOk; }
    int SetParentId(const char*) override { return Velt::DeviceOk; }
    bool GetParentId(char* parentId) override { return CopyOut(parentId, ""); }

    int SetOpen(bool value) override
    {
        if (!initialized)
            return NotInitialized;
        open = value;
        return Velt::DeviceOk;
    }
    int GetOpen(bool& value) override
    {
        value = open;
        return Velt::DeviceOk;
    }
    int Pulse() override { return Velt::UnsupportedCommand; }

private:
    Property* Find(const char* name)
    {
        for (Property& property : properties) {
            if (property.name == name)
                return &property;
        }
        return nullptr;
    }
    template <typename Fn>
    int Answer(const char* name, Fn fn)
    {
        const Property* property = Find(name);
        if (property == nullptr)
            return Velt::InvalidPropertyName;
        fn(*property);
        return Velt::DeviceOk;
    }

    Velt::DeviceType kind;
    bool initialized = false;
    bool open = false;
    std::vector<Property> properties{
        {"Serial", Velt::StringType, "FK-0001", true, true, false, 0, 0, {}},
        {"Level", Velt::IntegerType, "0", false, false, true, 0, 255, {}},
        {"Gain", Velt::FloatType, "1.5", false, false, true, 0.25, 4, {}},
        {"Mode", Velt::StringType, "slow", false, false, false, 0, 0, {"fast", "slow"}},
        {"Out Name", Velt::StringType, "line one", false, false, false, 0, 0, {}},
    };
};

struct CatalogueEntry {
    const char* name;
    const char* description;
    Velt::DeviceType kind;
};

const CatalogueEntry Catalogue[] = {
    {"FakeShutter", "A shutter for testing velthost", Velt::ShutterDeviceType},
    {"FakeMeter", "A device of another kind", static_cast<Velt::DeviceType>(5)},
};
bool catalogueFilled = false;

} // namespace

void InitializeModuleData()
{
    catalogueFilled = true;
}

unsigned GetNumberOfDevices()
{
    return catalogueFilled ? 2 : 0;
}

bool GetDeviceName(unsigned index, char* buffer, unsigned bufferLength)
{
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

int GetModuleVersion()
{
    return 1;
}

int GetDeviceInterfaceVersion()
{
    return FAKE_INTERFACE_VERSION;
}

Velt::Device* CreateDevice(const char* deviceName)
{
    for (const CatalogueEntry& entry : Catalogue) {
        if (deviceName != nullptr && std::strcmp(entry.name, deviceName) == 0)
            return new FakeDevice(entry.kind);
    }
    return nullptr;
}

void DeleteDevice(Velt::Device* device)
{
    Velt::DestroyDevice(device);
}
