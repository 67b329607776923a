// The module's catalogue of devices: filled by InitializeModuleData, listed by index, searched
// by name, and released when the module is unloaded.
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

// A static of this translation unit and the module's only one with a destructor: registered
// when the module is loaded, it runs when the module is unloaded and releases every entry.
static DeviceCatalogue catalogue;

DeviceCatalogue& ModuleCatalogue() { return catalogue; }
