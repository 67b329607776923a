// The device base: implements every common operation of the host interface once, on top
// of a property table, identity texts and the error texts; a device supplies the rest.
#ifndef VELT_DEVICE_BASE_H
#define VELT_DEVICE_BASE_H

#include "device_error_reason.h"
#include "error_texts.h"
#include "host_buffer.h"
#include "host_call_guard.h"
#include "property_table.h"
#include "velt_device.h"

#include <new>
#include <string>

// What every device shares and that does not depend on its class, compiled once into the
// framework: the property table, the error detail and reason, the identity texts, and the
// common operations. The operations that go back through the host interface (so that a
// device that overrides one is asked) take the device as it is seen there.
class DeviceBaseCore {
public:
    DeviceBaseCore() = default;
    DeviceBaseCore(const DeviceBaseCore&) = delete;
    DeviceBaseCore& operator=(const DeviceBaseCore&) = delete;

    // Every operation a host calls answers without throwing: those that allocate or run
    // property code go through GuardDeviceCall or GuardHostCall, which turn a failure inside
    // (memory running out) into DeviceError (with its reason), false or 0 and leave the
    // device as it was.

    int ReadProperty(const char* name, char* value);
    int WriteProperty(const char* name, const char* value);
    bool HasProperty(const char* name);
    bool GetPropertyNameAt(unsigned index, char* name);

    int QueryReadOnly(const char* name, bool& readOnly);
    int QueryPreInit(const char* name, bool& preInit);
    int QueryHasLimits(const char* name, bool& hasLimits);
    int QueryLowerLimit(const char* name, double& lowerLimit);
    int QueryUpperLimit(const char* name, double& upperLimit);
    int QueryPropertyType(const char* name, Velt::PropertyType& type);
    unsigned CountAllowedValues(const char* name);
    bool GetAllowedValueAt(const char* name, unsigned index, char* value);

    // Whether a property is sequenceable: its handler is asked first, then its flag read.
    int QuerySequenceable(const char* name, bool& sequenceable);
    // The six below ask the device's own QuerySequenceable, and go ahead only when it
    // answers DeviceOk and yes.
    int QuerySequenceMaxLength(Velt::Device& device, const char* name, int& maxLength);
    int StartSequence(Velt::Device& device, const char* name);
    int StopSequence(Velt::Device& device, const char* name);
    int ClearSequence(Velt::Device& device, const char* name);
    int AppendToSequence(Velt::Device& device, const char* name, const char* value);
    int SendSequence(Velt::Device& device, const char* name);

    bool DescribeError(int code, char* text) noexcept;

    void SetLabel(const char* newLabel);
    bool GetLabel(char* buffer) noexcept;
    void SetModuleName(const char* newModuleName);
    bool GetModuleName(char* buffer) noexcept;
    void SetDescription(const char* newDescription);
    bool GetDescription(char* buffer) noexcept;
    int SetParentId(Velt::Device& device, const char* newParentId);
    bool GetParentId(char* buffer) noexcept;

protected:
    ~DeviceBaseCore() = default;

    // The property a parent identifier is written into, when the device has it.
    static constexpr const char* ParentIdProperty = "HubID";

    // Runs a host call that answers a result code: any failure inside (memory running out)
    // answers DeviceError with its reason recorded.
    template <class Work>
    int GuardDeviceCall(Work&& work) noexcept
    {
        try {
            return work();
        } catch (const std::bad_alloc&) {
            errorReason.Record(OutOfMemoryReason);
        } catch (...) {
            errorReason.Record("an unexpected failure inside the device");
        }
        return Velt::DeviceError;
    }

    static constexpr const char* OutOfMemoryReason = "memory ran out inside the device";

    PropertyTable properties;
    // What HasDelay answers; a device that uses the delay sets it in its constructor.
    bool usesDelay = false;
    double delay = 0.0;
    void* hostHandle = nullptr;
    void* hostCallback = nullptr;
    // Why the latest request answered DeviceError; recorded by every path that answers it,
    // handed over and cleared by DescribeError(DeviceError).
    DeviceErrorReason errorReason;

private:
    // Keeps the name that DescribeError appends to the texts of codes 2 to 5: every read
    // records it, a request that fails on a name too.
    void RecordPropertyName(const char* name) { propertyErrorDetail.assign(name); }
    Velt::Property* FindOrRecord(const char* name);

    // One attribute of a named property into output; an unknown name is recorded and the
    // output left as it was.
    template <class Value>
    int QueryAttribute(const char* name, Value& output, Value (Velt::Property::*attribute)() const);

    // The one rule of every sequence request: found, and sequenceable as the device says.
    int CheckSequenceable(Velt::Device& device, const char* name, Velt::Property*& property);
    int RunSequenceHandler(Velt::Device& device, const char* name, Velt::ActionKind kind);

    std::string label;
    std::string moduleName;
    std::string description;
    ErrorTextTable errorTexts;
    std::string propertyErrorDetail;
    std::string parentId;
    // Reused by every ReadProperty so that reads do not allocate once it has grown.
    std::string readScratch;
};

// The base a device class derives from: the host interface's operations, answered by the
// compiled core, and the one operation that needs the device's own class.
template <class Interface, class Derived>
class CDeviceBase : public Interface, protected DeviceBaseCore {
public:
    CDeviceBase() = default;

#if VELT_DEVICE_DESTROYED_THROUGH_SLOT
    // The interface's destroying operation, once for every device: the base knows the
    // device's own type, so it destroys and frees the whole object as `delete` would.
    void* Destroy(unsigned flags) noexcept override
    {
        Derived* device = static_cast<Derived*>(this);
        device->Derived::~Derived();
        if ((flags & 1u) != 0)
            ::operator delete(device);
        return device;
    }
#endif

    // ---- Property access by name

    unsigned GetPropertyCount() noexcept override { return properties.Count(); }
    int ReadProperty(const char* name, char* value) override { return DeviceBaseCore::ReadProperty(name, value); }
    int WriteProperty(const char* name, const char* value) override
    {
        return DeviceBaseCore::WriteProperty(name, value);
    }
    bool HasProperty(const char* name) override { return DeviceBaseCore::HasProperty(name); }
    bool GetPropertyNameAt(unsigned index, char* name) override
    {
        return DeviceBaseCore::GetPropertyNameAt(index, name);
    }

    // ---- Property attributes

    int QueryReadOnly(const char* name, bool& readOnly) override
    {
        return DeviceBaseCore::QueryReadOnly(name, readOnly);
    }
    int QueryPreInit(const char* name, bool& preInit) override { return DeviceBaseCore::QueryPreInit(name, preInit); }
    int QueryHasLimits(const char* name, bool& hasLimits) override
    {
        return DeviceBaseCore::QueryHasLimits(name, hasLimits);
    }
    int QueryLowerLimit(const char* name, double& lowerLimit) override
    {
        return DeviceBaseCore::QueryLowerLimit(name, lowerLimit);
    }
    int QueryUpperLimit(const char* name, double& upperLimit) override
    {
        return DeviceBaseCore::QueryUpperLimit(name, upperLimit);
    }
    int QueryPropertyType(const char* name, Velt::PropertyType& type) override
    {
        return DeviceBaseCore::QueryPropertyType(name, type);
    }
    unsigned CountAllowedValues(const char* name) override { return DeviceBaseCore::CountAllowedValues(name); }
    bool GetAllowedValueAt(const char* name, unsigned index, char* value) override
    {
        return DeviceBaseCore::GetAllowedValueAt(name, index, value);
    }

    // ---- Sequences

    int QuerySequenceable(const char* name, bool& sequenceable) override
    {
        return DeviceBaseCore::QuerySequenceable(name, sequenceable);
    }
    int QuerySequenceMaxLength(const char* name, int& maxLength) override
    {
        return DeviceBaseCore::QuerySequenceMaxLength(*this, name, maxLength);
    }
    int StartSequence(const char* name) override { return DeviceBaseCore::StartSequence(*this, name); }
    int StopSequence(const char* name) override { return DeviceBaseCore::StopSequence(*this, name); }
    int ClearSequence(const char* name) override { return DeviceBaseCore::ClearSequence(*this, name); }
    int AppendToSequence(const char* name, const char* value) override
    {
        return DeviceBaseCore::AppendToSequence(*this, name, value);
    }
    int SendSequence(const char* name) override { return DeviceBaseCore::SendSequence(*this, name); }

    // ---- Error texts

    bool DescribeError(int code, char* text) noexcept override { return DeviceBaseCore::DescribeError(code, text); }

    // ---- Stored values

    double GetDelay() noexcept override { return delay; }
    void SetDelay(double newDelay) noexcept override { delay = newDelay; }
    bool HasDelay() noexcept override { return usesDelay; }
    void* GetHostHandle() noexcept override { return hostHandle; }
    void SetHostHandle(void* handle) noexcept override { hostHandle = handle; }
    void SetHostCallback(void* callback) noexcept override { hostCallback = callback; }

    // A text that cannot be stored leaves the old one.
    void SetLabel(const char* newLabel) override { DeviceBaseCore::SetLabel(newLabel); }
    bool GetLabel(char* buffer) noexcept override { return DeviceBaseCore::GetLabel(buffer); }
    void SetModuleName(const char* newModuleName) override { DeviceBaseCore::SetModuleName(newModuleName); }
    bool GetModuleName(char* buffer) noexcept override { return DeviceBaseCore::GetModuleName(buffer); }
    void SetDescription(const char* newDescription) override { DeviceBaseCore::SetDescription(newDescription); }
    bool GetDescription(char* buffer) noexcept override { return DeviceBaseCore::GetDescription(buffer); }
    int SetParentId(const char* newParentId) override { return DeviceBaseCore::SetParentId(*this, newParentId); }
    bool GetParentId(char* buffer) noexcept override { return DeviceBaseCore::GetParentId(buffer); }

    // ---- Constant answers

    // HookA to HookF and ProbeStatus hold their places in the host's table of virtual
    // operations, so that every operation after them sits where the host looks for it. This
    // device has nothing behind them: the hooks answer 0 and ProbeStatus -2, every time.
    int HookA() noexcept override { return 0; }
    int HookB() noexcept override { return 0; }
    int HookC() noexcept override { return 0; }
    int HookD() noexcept override { return 0; }
    int HookE() noexcept override { return 0; }
    int HookF() noexcept override { return 0; }
    int ProbeStatus() noexcept override { return -2; }

protected:
    // Devices are destroyed through the interface (DestroyDevice), never as a base.
    ~CDeviceBase() = default;
};

#endif // VELT_DEVICE_BASE_H
