// The device base's compiled core: the common operations of every device, which do not
// depend on the device's own class.
#include "device_base.h"

#include <cstdint>
#include <iterator>

// ---- Property access by name

int DeviceBaseCore::ReadProperty(const char* name, char* value)
{
    // The name is recorded inside the guard because storing it may allocate; a failure there
    // becomes DeviceError instead of an exception that reaches the host.
    return GuardDeviceCall([&] {
        // The name is recorded even when the read succeeds.
        RecordPropertyName(name);
        // readScratch is a member, so its contents last only until the next read. The host's
        // buffer is filled from it only on DeviceOk; a failed read leaves the buffer as it was.
        const int result = properties.GetValue(name, readScratch);
        if (result == Velt::DeviceOk)
            CopyToHostBuffer(value, readScratch);
        return result;
    });
}

int DeviceBaseCore::WriteProperty(const char* name, const char* value)
{
    return GuardDeviceCall([&] {
        const int result = properties.SetValue(name, value);
        // A write that succeeds does not touch the recorded name, so a name kept from an earlier
        // request stays until DescribeError clears it.
        if (result != Velt::DeviceOk)
            RecordPropertyName(name);
        return result;
    });
}

bool DeviceBaseCore::HasProperty(const char* name)
{
    // False means either that no such property exists or that the lookup itself failed; the host
    // cannot tell the two apart.
    return GuardHostCall(false, [&] { return properties.Find(name) != nullptr; });
}

bool DeviceBaseCore::GetPropertyNameAt(unsigned index, char* name)
{
    return GuardHostCall(false, [&] {
        // NameAt answers null when it has no name for the index, and the host's buffer then stays
        // untouched.
        const std::string* found = properties.NameAt(index);
        if (found == nullptr)
            return false;
        CopyToHostBuffer(name, *found);
        return true;
    });
}

// ---- Property attributes

template <class Value>
int DeviceBaseCore::QueryAttribute(const char* name, Value& output, Value (Velt::Property::*attribute)() const)
{
    return GuardDeviceCall([&] {
        Velt::Property* property = FindOrRecord(name);
        if (property == nullptr)
            return static_cast<int>(Velt::InvalidPropertyName);
        // The member pointer picks the getter, so one body serves the bool and the double
        // attributes alike.
        output = (property->*attribute)();
        return static_cast<int>(Velt::DeviceOk);
    });
}

int DeviceBaseCore::QueryReadOnly(const char* name, bool& readOnly)
{
    return QueryAttribute(name, readOnly, &Velt::Property::IsReadOnly);
}

int DeviceBaseCore::QueryPreInit(const char* name, bool& preInit)
{
    return QueryAttribute(name, preInit, &Velt::Property::IsPreInit);
}

int DeviceBaseCore::QueryHasLimits(const char* name, bool& hasLimits)
{
    return QueryAttribute(name, hasLimits, &Velt::Property::HasLimits);
}

int DeviceBaseCore::QueryLowerLimit(const char* name, double& lowerLimit)
{
    // HasLimits is not consulted here: a property without limits still answers DeviceOk, with
    // whatever LowerLimit returns. The same holds for the upper limit.
    return QueryAttribute(name, lowerLimit, &Velt::Property::LowerLimit);
}

int DeviceBaseCore::QueryUpperLimit(const char* name, double& upperLimit)
{
    return QueryAttribute(name, upperLimit, &Velt::Property::UpperLimit);
}

int DeviceBaseCore::QueryPropertyType(const char* name, Velt::PropertyType& type)
{
    return GuardDeviceCall([&] {
        // Unlike the attribute queries above, and like HasProperty and the allowed values,
        // an unknown name leaves the error detail alone.
        Velt::Property* property = properties.Find(name);
        if (property == nullptr)
            return static_cast<int>(Velt::InvalidPropertyName);
        type = property->ValueType();
        return static_cast<int>(Velt::DeviceOk);
    });
}

unsigned DeviceBaseCore::CountAllowedValues(const char* name)
{
    return GuardHostCall(0u, [&] {
        Velt::Property* property = properties.Find(name);
        // 0 stands for an unknown name as well as for a property that lists no allowed values;
        // HasProperty tells them apart.
        return property != nullptr ? static_cast<unsigned>(property->AllowedValueTexts().size()) : 0u;
    });
}

bool DeviceBaseCore::GetAllowedValueAt(const char* name, unsigned index, char* value)
{
    return GuardHostCall(false, [&] {
        Velt::Property* property = properties.Find(name);
        if (property == nullptr)
            return false;
        const Velt::Property::AllowedValueSet& allowed = property->AllowedValueTexts();
        // This check must come before std::next, which may not step past the end. With two allowed
        // values, indexes 0 and 1 are answered and 2 gets false.
        if (index >= allowed.size())
            return false;
        CopyToHostBuffer(value, *std::next(allowed.begin(), static_cast<std::ptrdiff_t>(index)));
        return true;
    });
}

// ---- Sequences

int DeviceBaseCore::QuerySequenceable(const char* name, bool& sequenceable)
{
    return GuardDeviceCall([&] {
        Velt::Property* property = FindOrRecord(name);
        if (property == nullptr)
            return static_cast<int>(Velt::InvalidPropertyName);
        // The handler may make the property sequenceable now; its result is not used.
        if (Velt::ActionFunctor* binding = property->Binding())
            binding->Execute(property, Velt::SequenceableQuery);
        // The flag is read after the handler has run; read earlier, it would miss a change the
        // handler has just made.
        sequenceable = property->IsSequenceable();
        return static_cast<int>(Velt::DeviceOk);
    });
}

// Has no guard of its own, so it must be called from inside one, as its callers do. The property
// pointer is set before the device is asked and may be non-null even when the check fails; use it
// only after DeviceOk.
int DeviceBaseCore::CheckSequenceable(Velt::Device& device, const char* name, Velt::Property*& property)
{
    property = FindOrRecord(name);
    if (property == nullptr)
        return Velt::InvalidPropertyName;
    bool sequenceable = false;
    // This virtual call normally runs the property's handler with SequenceableQuery. StartSequence
    // on a property with a handler therefore executes it twice: first with SequenceableQuery, then
    // with SequenceStart. An error from the query is passed on unchanged.
    const int result = device.QuerySequenceable(name, sequenceable);
    if (result != Velt::DeviceOk)
        return result;
    if (!sequenceable) {
        // The lookup succeeded, so FindOrRecord stored nothing; the name has to be recorded here.
        RecordPropertyName(name);
        return Velt::NotSequenceable;
    }
    return Velt::DeviceOk;
}

int DeviceBaseCore::QuerySequenceMaxLength(Velt::Device& device, const char* name, int& maxLength)
{
    return GuardDeviceCall([&] {
        Velt::Property* property = nullptr;
        const int check = CheckSequenceable(device, name, property);
        if (check != Velt::DeviceOk)
            return check;
        maxLength = property->SequenceMaxLength();
        // The cast matches the int of the return above: a lambda with a deduced return type needs
        // the same type in every return.
        return static_cast<int>(Velt::DeviceOk);
    });
}

int DeviceBaseCore::RunSequenceHandler(Velt::Device& device, const char* name, Velt::ActionKind kind)
{
    return GuardDeviceCall([&] {
        Velt::Property* property = nullptr;
        const int check = CheckSequenceable(device, name, property);
        if (check != Velt::DeviceOk)
            return check;
        Velt::ActionFunctor* binding = property->Binding();
        // A sequenceable property without a handler has nothing to start or stop, and the request
        // succeeds.
        return binding != nullptr ? binding->Execute(property, kind) : static_cast<int>(Velt::DeviceOk);
    });
}

int DeviceBaseCore::StartSequence(Velt::Device& device, const char* name)
{
    return RunSequenceHandler(device, name, Velt::SequenceStart);
}

int DeviceBaseCore::StopSequence(Velt::Device& device, const char* name)
{
    return RunSequenceHandler(device, name, Velt::SequenceStop);
}

int DeviceBaseCore::ClearSequence(Velt::Device& device, const char* name)
{
    return GuardDeviceCall([&] {
        Velt::Property* property = nullptr;
        const int check = CheckSequenceable(device, name, property);
        return check != Velt::DeviceOk ? check : property->ClearSequenceValues();
    });
}

int DeviceBaseCore::AppendToSequence(Velt::Device& device, const char* name, const char* value)
{
    return GuardDeviceCall([&] {
        Velt::Property* property = nullptr;
        const int check = CheckSequenceable(device, name, property);
        if (check != Velt::DeviceOk)
            return check;
        // The property reports a full memory as a code, not as an exception, so the guard never
        // sees it and would record no reason.
        const int result = property->AppendSequenceValue(value);
        // The one DeviceError of a property: its list could not grow.
        if (result == Velt::DeviceError)
            errorReason.Record(OutOfMemoryReason);
        return result;
    });
}

int DeviceBaseCore::SendSequence(Velt::Device& device, const char* name)
{
    return GuardDeviceCall([&] {
        Velt::Property* property = nullptr;
        const int check = CheckSequenceable(device, name, property);
        return check != Velt::DeviceOk ? check : property->SendSequenceValues();
    });
}

// ---- Error texts

bool DeviceBaseCore::DescribeError(int code, char* text) noexcept
{
    // An unknown code returns early and keeps both the recorded name and the reason for a later
    // call.
    HostBufferWriter writer(text);
    const char* known = errorTexts.Find(code);
    if (known == nullptr) {
        // "Error code -1 (ffffffff hex)": signed decimal, then the 32-bit pattern.
        writer.Append("Error code ").Number(code).Append(" (");
        // The cast wraps a negative code modulo 2 to the 32nd, so -2 becomes fffffffe.
        writer.Number(static_cast<std::uint32_t>(code), 16).Append(" hex)");
        return false;
    }
    writer.Append(known);
    // The range test relies on these codes being consecutive: 2 and 5 get the name appended, 1 and
    // 6 do not.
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
    // Any known code drops the name, even one whose text did not include it, whereas the reason is
    // cleared only once it has been told.
    propertyErrorDetail.clear();
    return true;
}

// ---- Identity texts

void DeviceBaseCore::SetLabel(const char* newLabel)
{
    // The text is copied into the string, so the host may reuse its own afterwards. It must be
    // null-terminated.
    GuardHostCall([&] { label = newLabel; });
}

bool DeviceBaseCore::GetLabel(char* buffer) noexcept { return CopyToHostBuffer(buffer, label); }

void DeviceBaseCore::SetModuleName(const char* newModuleName)
{
    GuardHostCall([&] { moduleName = newModuleName; });
}

bool DeviceBaseCore::GetModuleName(char* buffer) noexcept { return CopyToHostBuffer(buffer, moduleName); }

void DeviceBaseCore::SetDescription(const char* newDescription)
{
    GuardHostCall([&] { description = newDescription; });
}

bool DeviceBaseCore::GetDescription(char* buffer) noexcept { return CopyToHostBuffer(buffer, description); }

int DeviceBaseCore::SetParentId(Velt::Device& device, const char* newParentId)
{
    return GuardDeviceCall([&] {
        // Stored before the property is written, so GetParentId answers the new identifier even if
        // that write fails.
        parentId = newParentId;
        // One place is kept for the terminator: a text of exactly HostStringCapacity characters
        // loses its last one, and one character fewer fits whole.
        if (parentId.size() >= Velt::HostStringCapacity)
            parentId.resize(Velt::HostStringCapacity - 1);
        // Through the interface, so that a device that overrides these is asked.
        if (!device.HasProperty(ParentIdProperty))
            return static_cast<int>(Velt::DeviceOk);
        return device.WriteProperty(ParentIdProperty, parentId.c_str());
    });
}

bool DeviceBaseCore::GetParentId(char* buffer) noexcept { return CopyToHostBuffer(buffer, parentId); }

// Recording may allocate and throw, so this too is called only from inside a guard. A name that is
// found leaves the earlier recorded one in place.
Velt::Property* DeviceBaseCore::FindOrRecord(const char* name)
{
    Velt::Property* property = properties.Find(name);
    if (property == nullptr)
        RecordPropertyName(name);
    return property;
}
