// The device base: implements every common operation of the host interface once, on top
// of a property table, identity texts and the error texts; a device supplies the rest.
#ifndef VELT_DEVICE_BASE_H
#define VELT_DEVICE_BASE_H

#include "device_error_reason.h"
#include "error_texts.h"
#include "host_buffer.h"
#include "host_call_guard.h"
#include "number_text.h"
#include "property_table.h"
#include "velt_device.h"

#include <cstdint>
#include <iterator>
#include <new>
#include <string>

template <class Interface, class Derived>
class CDeviceBase : public Interface {
public:
    CDeviceBase() = default;
    CDeviceBase(const CDeviceBase&) = delete;
    CDeviceBase& operator=(const CDeviceBase&) = delete;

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

    // Every operation a host calls answers without throwing: those that allocate or run
    // property code go through GuardDeviceCall or GuardHostCall, which turn a failure inside
    // (memory running out) into DeviceError (with its reason), false or 0 and leave the
    // device as it was.

    // ---- Property access by name

    unsigned GetPropertyCount() noexcept override { return properties.Count(); }

    int ReadProperty(const char* name, char* value) override
    {
        return GuardDeviceCall([&] {
            // The name is recorded even when the read succeeds.
            RecordFailedProperty(name);
            const int result = properties.GetValue(name, readScratch);
            if (result == Velt::DeviceOk)
                CopyToHostBuffer(value, readScratch);
            return result;
        });
    }

    int WriteProperty(const char* name, const char* value) override
    {
        return GuardDeviceCall([&] {
            const int result = properties.SetValue(name, value);
            if (result != Velt::DeviceOk)
                RecordFailedProperty(name);
            return result;
        });
    }

    bool HasProperty(const char* name) override
    {
        return GuardHostCall(false, [&] { return properties.Find(name) != nullptr; });
    }

    bool GetPropertyNameAt(unsigned index, char* name) override
    {
        return GuardHostCall(false, [&] {
            const std::string* found = properties.NameAt(index);
            if (found == nullptr)
                return false;
            CopyToHostBuffer(name, *found);
            return true;
        });
    }

    // ---- Property attributes

    int QueryReadOnly(const char* name, bool& readOnly) override
    {
        return QueryAttribute(name, readOnly, &Velt::Property::IsReadOnly);
    }

    int QueryPreInit(const char* name, bool& preInit) override
    {
        return QueryAttribute(name, preInit, &Velt::Property::IsPreInit);
    }

    int QueryHasLimits(const char* name, bool& hasLimits) override
    {
        return QueryAttribute(name, hasLimits, &Velt::Property::HasLimits);
    }

    int QueryLowerLimit(const char* name, double& lowerLimit) override
    {
        return QueryAttribute(name, lowerLimit, &Velt::Property::LowerLimit);
    }

    int QueryUpperLimit(const char* name, double& upperLimit) override
    {
        return QueryAttribute(name, upperLimit, &Velt::Property::UpperLimit);
    }

    int QueryPropertyType(const char* name, Velt::PropertyType& type) override
    {
        return GuardDeviceCall([&] {
            // Unlike the other queries, an unknown name leaves the error detail alone.
            Velt::Property* property = properties.Find(name);
            if (property == nullptr)
                return static_cast<int>(Velt::InvalidPropertyName);
            type = property->ValueType();
            return static_cast<int>(Velt::DeviceOk);
        });
    }

    unsigned CountAllowedValues(const char* name) override
    {
        return GuardHostCall(0u, [&] {
            Velt::Property* property = properties.Find(name);
            return property != nullptr ? static_cast<unsigned>(property->AllowedValueTexts().size()) : 0u;
        });
    }

    bool GetAllowedValueAt(const char* name, unsigned index, char* value) override
    {
        return GuardHostCall(false, [&] {
            Velt::Property* property = properties.Find(name);
            if (property == nullptr)
                return false;
            const Velt::Property::AllowedValueSet& allowed = property->AllowedValueTexts();
            if (index >= allowed.size())
                return false;
            CopyToHostBuffer(value, *std::next(allowed.begin(), static_cast<std::ptrdiff_t>(index)));
            return true;
        });
    }

    // ---- Sequences

    int QuerySequenceable(const char* name, bool& sequenceable) override
    {
        return GuardDeviceCall([&] {
            Velt::Property* property = FindOrRecord(name);
            if (property == nullptr)
                return static_cast<int>(Velt::InvalidPropertyName);
            AskHandlerWhetherSequenceable(property);
            sequenceable = property->IsSequenceable();
            return static_cast<int>(Velt::DeviceOk);
        });
    }

    int QuerySequenceMaxLength(const char* name, int& maxLength) override
    {
        return GuardDeviceCall([&] {
            Velt::Property* property = nullptr;
            const int check = CheckSequenceableThroughInterface(name, property);
            if (check != Velt::DeviceOk)
                return check;
            maxLength = property->SequenceMaxLength();
            return static_cast<int>(Velt::DeviceOk);
        });
    }

    int StartSequence(const char* name) override { return RunSequenceHandler(name, Velt::SequenceStart); }

    int StopSequence(const char* name) override { return RunSequenceHandler(name, Velt::SequenceStop); }

    int ClearSequence(const char* name) override
    {
        return GuardDeviceCall([&] {
            Velt::Property* property = nullptr;
            const int check = CheckSequenceableFlag(name, property);
            return check != Velt::DeviceOk ? check : property->ClearSequenceValues();
        });
    }

    int AppendToSequence(const char* name, const char* value) override
    {
        return GuardDeviceCall([&] {
            Velt::Property* property = nullptr;
            const int check = CheckSequenceableFlag(name, property);
            if (check != Velt::DeviceOk)
                return check;
            const int result = property->AppendSequenceValue(value);
            // The one DeviceError of a property: its list could not grow.
            if (result == Velt::DeviceError)
                errorReason.Record(OutOfMemoryReason);
            return result;
        });
    }

    int SendSequence(const char* name) override
    {
        return GuardDeviceCall([&] {
            Velt::Property* property = nullptr;
            const int check = CheckSequenceableFlag(name, property);
            return check != Velt::DeviceOk ? check : property->SendSequenceValues();
        });
    }

    // ---- Error texts

    bool DescribeError(int code, char* text) noexcept override
    {
        HostBufferWriter writer(text);
        const char* known = errorTexts.Find(code);
        if (known == nullptr) {
            // "Error code -1 (ffffffff hex)": signed decimal, then the 32-bit pattern.
            char number[Velt::NumberTextCapacity];
            writer.Append("Error code ");
            writer.Append(std::string_view(number, Velt::FormatInt32(code, number)));
            writer.Append(" (");
            writer.Append(std::string_view(number, Velt::FormatHex32(static_cast<std::uint32_t>(code), number)));
            writer.Append(" hex)");
            return false;
        }
        writer.Append(known);
        if (code >= Velt::InvalidPropertyName && code <= Velt::InvalidPropertyType) {
            writer.Append(": ");
            writer.Append(propertyErrorDetail);
        }
        // Without a reason the text is the plain one; a reason is told once.
        if (code == Velt::DeviceError && !errorReason.IsEmpty()) {
            writer.Append(": ");
            writer.Append(errorReason.Text());
            errorReason.Clear();
        }
        propertyErrorDetail.clear();
        return true;
    }

    // ---- Stored values

    double GetDelay() noexcept override { return delay; }
    void SetDelay(double newDelay) noexcept override { delay = newDelay; }
    bool HasDelay() noexcept override { return usesDelay; }
    void* GetHostHandle() noexcept override { return hostHandle; }
    void SetHostHandle(void* handle) noexcept override { hostHandle = handle; }
    void SetHostCallback(void* callback) noexcept override { hostCallback = callback; }

    // A text that cannot be stored leaves the old one.
    void SetLabel(const char* newLabel) override
    {
        GuardHostCall([&] { label = newLabel; });
    }
    bool GetLabel(char* buffer) noexcept override { return CopyToHostBuffer(buffer, label); }
    void SetModuleName(const char* newModuleName) override
    {
        GuardHostCall([&] { moduleName = newModuleName; });
    }
    bool GetModuleName(char* buffer) noexcept override { return CopyToHostBuffer(buffer, moduleName); }
    void SetDescription(const char* newDescription) override
    {
        GuardHostCall([&] { description = newDescription; });
    }
    bool GetDescription(char* buffer) noexcept override { return CopyToHostBuffer(buffer, description); }

    int SetParentId(const char* newParentId) override
    {
        return GuardDeviceCall([&] {
            parentId = newParentId;
            if (parentId.size() >= Velt::HostStringCapacity)
                parentId.resize(Velt::HostStringCapacity - 1);
            // Through the interface, so that a device that overrides these is asked.
            if (!this->HasProperty(ParentIdProperty))
                return static_cast<int>(Velt::DeviceOk);
            return this->WriteProperty(ParentIdProperty, parentId.c_str());
        });
    }

    bool GetParentId(char* buffer) noexcept override { return CopyToHostBuffer(buffer, parentId); }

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
    // Why the latest request answered DeviceError; recorded by every path that answers it,
    // handed over and cleared by DescribeError(DeviceError).
    DeviceErrorReason errorReason;

private:
    void RecordFailedProperty(const char* name) { propertyErrorDetail.assign(name); }

    Velt::Property* FindOrRecord(const char* name)
    {
        Velt::Property* property = properties.Find(name);
        if (property == nullptr)
            RecordFailedProperty(name);
        return property;
    }

    // One attribute of a named property into output; an unknown name is recorded and the
    // output left as it was.
    template <class Value>
    int QueryAttribute(const char* name, Value& output, Value (Velt::Property::*attribute)() const)
    {
        return GuardDeviceCall([&] {
            Velt::Property* property = FindOrRecord(name);
            if (property == nullptr)
                return static_cast<int>(Velt::InvalidPropertyName);
            output = (property->*attribute)();
            return static_cast<int>(Velt::DeviceOk);
        });
    }

    static void AskHandlerWhetherSequenceable(Velt::Property* property)
    {
        // The handler may make the property sequenceable now; its result is not used.
        if (Velt::ActionFunctor* binding = property->Binding())
            binding->Execute(property, Velt::SequenceableQuery);
    }

    // Whether a sequence request may go ahead, asking the device's own QuerySequenceable.
    int CheckSequenceableThroughInterface(const char* name, Velt::Property*& property)
    {
        property = FindOrRecord(name);
        if (property == nullptr)
            return Velt::InvalidPropertyName;
        bool sequenceable = false;
        const int result = this->QuerySequenceable(name, sequenceable);
        if (result != Velt::DeviceOk)
            return result;
        if (!sequenceable) {
            RecordFailedProperty(name);
            return Velt::NotSequenceable;
        }
        return Velt::DeviceOk;
    }

    // Whether a sequence request may go ahead, reading the property's own flag.
    int CheckSequenceableFlag(const char* name, Velt::Property*& property)
    {
        property = FindOrRecord(name);
        if (property == nullptr)
            return Velt::InvalidPropertyName;
        AskHandlerWhetherSequenceable(property);
        if (!property->IsSequenceable()) {
            RecordFailedProperty(name);
            return Velt::NotSequenceable;
        }
        return Velt::DeviceOk;
    }

    int RunSequenceHandler(const char* name, Velt::ActionKind kind)
    {
        return GuardDeviceCall([&] {
            Velt::Property* property = nullptr;
            const int check = CheckSequenceableThroughInterface(name, property);
            if (check != Velt::DeviceOk)
                return check;
            Velt::ActionFunctor* binding = property->Binding();
            return binding != nullptr ? binding->Execute(property, kind) : static_cast<int>(Velt::DeviceOk);
        });
    }

    void* hostHandle = nullptr;
    std::string label;
    std::string moduleName;
    std::string description;
    ErrorTextTable errorTexts;
    double delay = 0.0;
    void* hostCallback = nullptr;
    std::string propertyErrorDetail;
    std::string parentId;
    // Reused by every ReadProperty so that reads do not allocate once it has grown.
    std::string readScratch;
};

#endif // VELT_DEVICE_BASE_H
