// The property table: creation, lookup by name without a temporary string, host reads and
// writes with their rules and handlers, and the refresh of every bound property.
#include "property_table.h"

#include <iterator>
#include <string_view>

using Velt::ActionFunctor;
using Velt::Property;

PropertyTable::~PropertyTable()
{
    // Properties go in name order, each deleting its binding; no handler runs.
    for (auto& entry : entries)
        entry.second.reset();
}

int PropertyTable::CreateProperty(const char* name, const char* initialValue, Velt::PropertyType type,
                                  bool readOnly, ActionFunctor* binding, bool preInit)
{
    if (Find(name) != nullptr)
        return Velt::DuplicateProperty;

    std::unique_ptr<Property> property;
    switch (type) {
    case Velt::StringType:
        property = std::make_unique<Velt::StringProperty>();
        break;
    case Velt::FloatType:
        property = std::make_unique<Velt::FloatProperty>();
        break;
    case Velt::IntegerType:
        property = std::make_unique<Velt::IntegerProperty>();
        break;
    default:
        return Velt::InvalidPropertyType;
    }

    // A new property has no range, so every initial text is taken (converted as needed).
    property->SetText(initialValue);
    property->SetReadOnly(readOnly);
    property->SetPreInit(preInit);

    Property* created = property.get();
    entries.emplace(name, std::move(property));
    cursorValid = false;
    // Attached only once the entry exists, so a failed insertion leaves it with the caller.
    created->AttachBinding(binding);
    return Velt::DeviceOk;
}

Property* PropertyTable::Find(const char* name) const
{
    const auto found = entries.find(std::string_view(name));
    return found != entries.end() ? found->second.get() : nullptr;
}

const std::string* PropertyTable::NameAt(unsigned index) const
{
    if (index >= entries.size())
        return nullptr;
    if (!cursorValid || index < cursorIndex) {
        cursor = entries.begin();
        cursorIndex = 0;
        cursorValid = true;
    }
    cursor = std::next(cursor, static_cast<std::ptrdiff_t>(index - cursorIndex));
    cursorIndex = index;
    return &cursor->first;
}

bool PropertyTable::NameAt(unsigned index, std::string& name) const
{
    const std::string* found = NameAt(index);
    if (found == nullptr)
        return false;
    name = *found;
    return true;
}

int PropertyTable::SetValue(const char* name, const char* value)
{
    Property* property = Find(name);
    if (property == nullptr)
        return Velt::InvalidPropertyName;
    // A write to a read-only property is ignored, not refused.
    if (property->IsReadOnly())
        return Velt::DeviceOk;
    if (!property->IsAllowed(value) || !property->SetText(value))
        return Velt::InvalidPropertyValue;
    ActionFunctor* binding = property->Binding();
    return binding != nullptr ? binding->Execute(property, Velt::WriteApplied) : Velt::DeviceOk;
}

int PropertyTable::GetValue(const char* name, std::string& value)
{
    Property* property = Find(name);
    if (property == nullptr)
        return Velt::InvalidPropertyName;
    ActionFunctor* binding = property->Binding();
    if (!property->IsCached() && binding != nullptr) {
        const int result = binding->Execute(property, Velt::ReadRequested);
        if (result != Velt::DeviceOk)
            return result;
    }
    property->GetText(value);
    return Velt::DeviceOk;
}

int PropertyTable::AddAllowedValue(const char* name, const char* value)
{
    Property* property = Find(name);
    if (property == nullptr)
        return Velt::InvalidPropertyName;
    property->AddAllowedValue(value);
    return Velt::DeviceOk;
}

int PropertyTable::RefreshAll()
{
    for (auto& entry : entries) {
        Property* property = entry.second.get();
        ActionFunctor* binding = property->Binding();
        if (binding == nullptr)
            continue;
        const int result = binding->Execute(property, Velt::ReadRequested);
        if (result != Velt::DeviceOk)
            return result;
    }
    return Velt::DeviceOk;
}
