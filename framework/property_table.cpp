// The property table: creation, lookup by name without a temporary string, host reads and
// writes with their rules and handlers, and the refresh of every bound property.
#include "property_table.h"

#include <cstring>
#include <iterator>
#include <utility>

using Velt::ActionFunctor;
using Velt::Property;

namespace {

// Mixes the name eight bytes at a time: names are short, and a byte at a time would make
// the hash cost more than the walk down the name order it replaces.
std::uint64_t HashName(const char* name, std::size_t length) noexcept
{
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t hash = length * multiplier;
    std::size_t offset = 0;
    for (; offset + 8 <= length; offset += 8) {
        std::uint64_t word;
        std::memcpy(&word, name + offset, sizeof word);
        hash = (hash ^ word) * multiplier;
    }
    std::uint64_t tail = 0;
    for (std::size_t shift = 0; offset < length; ++offset, shift += 8)
        tail |= std::uint64_t{static_cast<unsigned char>(name[offset])} << shift;
    hash = (hash ^ tail) * multiplier;
    // The slot comes from the low bits: fold the well-mixed high ones into them.
    return hash ^ (hash >> 32);
}

// Inline: with hash and length equal the names are all but certainly the same, and for
// names this short a call into memcmp costs more than the loop.
bool SameBytes(const char* left, const char* right, std::size_t length) noexcept
{
    for (std::size_t i = 0; i < length; ++i) {
        if (left[i] != right[i])
            return false;
    }
    return true;
}

constexpr std::size_t SmallestIndex = 16;

} // namespace

PropertyTable::~PropertyTable()
{
    // Properties go in name order, each deleting its binding; no handler runs.
    for (auto& entry : entries)
        entry.second.reset();
}

int PropertyTable::CreateProperty(const char* name, const char* initialValue, Velt::PropertyType type, bool readOnly,
                                  ActionFunctor* binding, bool preInit)
{
    Property* created = nullptr;
    const int result = AddProperty(name, initialValue, type, readOnly, preInit, nullptr, 0, created);
    // The raw pointer becomes owned only here: a refused or failed creation leaves it with
    // the caller.
    if (result == Velt::DeviceOk)
        created->AttachBinding(std::unique_ptr<ActionFunctor>(binding));
    return result;
}

int PropertyTable::CreateProperty(const char* name, const char* initialValue, Velt::PropertyType type, bool readOnly,
                                  std::unique_ptr<ActionFunctor> binding, bool preInit,
                                  const char* const* allowedValues, std::size_t allowedCount)
{
    Property* created = nullptr;
    const int result = AddProperty(name, initialValue, type, readOnly, preInit, allowedValues, allowedCount, created);
    if (result == Velt::DeviceOk)
        created->AttachBinding(std::move(binding));
    return result;
}

int PropertyTable::AddProperty(const char* name, const char* initialValue, Velt::PropertyType type, bool readOnly,
                               bool preInit, const char* const* allowedValues, std::size_t allowedCount,
                               Property*& created)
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

    // A new property has no range, so an initial text is taken converted as needed, except
    // one a float cannot hold ("1e400"): that is refused and the property keeps its default.
    property->SetText(initialValue);
    property->SetReadOnly(readOnly);
    property->SetPreInit(preInit);
    for (std::size_t allowed = 0; allowed < allowedCount; ++allowed)
        property->AddAllowedValue(allowedValues[allowed]);

    // The larger index is made before the entry, so that running out of memory leaves the
    // table as it was.
    std::vector<IndexSlot> grown;
    if ((entries.size() + 1) * 2 > index.size())
        grown.resize(index.empty() ? SmallestIndex : index.size() * 2);

    created = property.get();
    const auto inserted = entries.emplace(name, std::move(property)).first;
    cursorValid = false;
    if (grown.empty()) {
        AddToIndex(index, inserted->first, created);
    } else {
        for (const auto& entry : entries)
            AddToIndex(grown, entry.first, entry.second.get());
        index.swap(grown);
    }
    return Velt::DeviceOk;
}

void PropertyTable::AddToIndex(std::vector<IndexSlot>& slots, const std::string& name, Property* property) noexcept
{
    const std::uint64_t hash = HashName(name.data(), name.size());
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (slots[slot].name != nullptr)
        slot = (slot + 1) & mask;
    slots[slot] = IndexSlot{hash, &name, property};
}

Property* PropertyTable::Find(const char* name) const
{
    if (index.empty())
        return nullptr;
    const std::size_t length = std::strlen(name);
    const std::uint64_t hash = HashName(name, length);
    const std::size_t mask = index.size() - 1;
    // The index is never full, so the walk ends at an empty slot at the latest.
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        const IndexSlot& entry = index[slot];
        if (entry.name == nullptr)
            return nullptr;
        if (entry.hash == hash && entry.name->size() == length && SameBytes(entry.name->data(), name, length))
            return entry.property;
    }
}

const std::string* PropertyTable::NameAt(unsigned position) const
{
    if (position >= entries.size())
        return nullptr;
    if (!cursorValid || position < cursorIndex) {
        cursor = entries.begin();
        cursorIndex = 0;
        cursorValid = true;
    }
    cursor = std::next(cursor, static_cast<std::ptrdiff_t>(position - cursorIndex));
    cursorIndex = position;
    return &cursor->first;
}

bool PropertyTable::NameAt(unsigned position, std::string& name) const
{
    const std::string* found = NameAt(position);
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
