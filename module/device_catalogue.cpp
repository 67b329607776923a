#include "device_catalogue.h"

void DeviceCatalogue::AddCatalogueEntry(const char* name, const char* description)
{
    if (FindByName(name) != nullptr)
        return;
    entries.push_back(DeviceCatalogueEntry{name, description});
}

const DeviceCatalogueEntry* DeviceCatalogue::At(std::size_t index) const
{
    return index < entries.size() ? &entries[index] : nullptr;
}

const DeviceCatalogueEntry* DeviceCatalogue::FindByName(const char* name) const
{
    for (const DeviceCatalogueEntry& entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// A static of this translation unit: its destructor is registered when the module is
// loaded and runs when it is unloaded, which releases every entry.
static DeviceCatalogue catalogue;

DeviceCatalogue& ModuleCatalogue() { return catalogue; }
