// One device's named properties, in byte-wise name order: creation, lookup, host reads
// and writes with the read-only and allowed-value rules, and the bound handlers they run.
#ifndef VELT_PROPERTY_TABLE_H
#define VELT_PROPERTY_TABLE_H

#include "velt_action.h"
#include "velt_property.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class PropertyTable {
public:
    PropertyTable() = default;
    ~PropertyTable();
    PropertyTable(const PropertyTable&) = delete;
    PropertyTable& operator=(const PropertyTable&) = delete;

    // Creates a property and applies its initial text. The binding (may be null) belongs
    // to the new property only when the result is DeviceOk; otherwise it stays with the
    // caller. The host-facing form, with the raw pointer that hosts' devices hand over.
    int CreateProperty(const char* name, const char* initialValue, Velt::PropertyType type, bool readOnly,
                       Velt::ActionFunctor* binding, bool preInit);
    // The same with the texts the property allows, given to it before it joins the table,
    // so that running out of memory on the way never leaves it half made. The binding goes
    // to the property on DeviceOk and is freed otherwise.
    int CreateProperty(const char* name, const char* initialValue, Velt::PropertyType type, bool readOnly,
                       std::unique_ptr<Velt::ActionFunctor> binding, bool preInit, const char* const* allowedValues,
                       std::size_t allowedCount);

    // The property of exactly that name, or null. Builds no string.
    Velt::Property* Find(const char* name) const;

    unsigned Count() const { return static_cast<unsigned>(entries.size()); }

    // The name at that position of the name order, or false (name untouched).
    bool NameAt(unsigned position, std::string& name) const;
    // The same without a copy: null when the index is not below Count().
    const std::string* NameAt(unsigned position) const;

    // A host write: unknown name 2, read-only ignored (0), not allowed or out of range 3,
    // else the WriteApplied handler's result.
    int SetValue(const char* name, const char* value);
    // A host read: runs the ReadRequested handler of an uncached bound property first;
    // on a failure the output is untouched.
    int GetValue(const char* name, std::string& value);

    int AddAllowedValue(const char* name, const char* value);

    // Runs every bound property's ReadRequested handler in name order; stops at the first
    // error and returns it.
    int RefreshAll();

private:
    using Entries = std::map<std::string, std::unique_ptr<Velt::Property>, std::less<>>;

    // A slot of the name index; a null name marks it empty.
    struct IndexSlot {
        std::uint64_t hash = 0;
        const std::string* name = nullptr;
        Velt::Property* property = nullptr;
    };

    // Makes the property and enters it; the caller attaches the binding once this answers
    // DeviceOk, so that a binding is taken only by a property in the table.
    int AddProperty(const char* name, const char* initialValue, Velt::PropertyType type, bool readOnly, bool preInit,
                    const char* const* allowedValues, std::size_t allowedCount, Velt::Property*& created);
    static void AddToIndex(std::vector<IndexSlot>& slots, const std::string& name, Velt::Property* property) noexcept;

    Entries entries;
    // Every entry by the hash of its name, so that a host's lookup costs one hash and a probe
    // or two however many properties there are; the map keeps the name order for NameAt.
    // Open addressing: the size is a power of two, at most half of it in use.
    std::vector<IndexSlot> index;
    // Where the last NameAt ended, so that walking all names in order costs one step each.
    // Entries are only ever added, and every insertion resets it.
    mutable unsigned cursorIndex = 0;
    mutable Entries::const_iterator cursor{};
    mutable bool cursorValid = false;
};

#endif // VELT_PROPERTY_TABLE_H
