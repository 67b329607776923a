// The module-wide list of devices this library offers, in the order they were added.
// Filled by InitializeModuleData, read by the catalogue exports, released at unload.
#ifndef VELT_DEVICE_CATALOGUE_H
#define VELT_DEVICE_CATALOGUE_H

#include <string>
#include <vector>

struct DeviceCatalogueEntry {
    std::string name;
    std::string description;
};

class DeviceCatalogue {
public:
    // Adds an entry unless one with exactly this name exists (its description stays).
    void AddCatalogueEntry(const char* name, const char* description);

    std::size_t Count() const { return entries.size(); }
    const DeviceCatalogueEntry* At(std::size_t index) const;
    const DeviceCatalogueEntry* FindByName(const char* name) const;

private:
    std::vector<DeviceCatalogueEntry> entries;
};

// The one catalogue of the loaded module; destroyed when the module is unloaded.
DeviceCatalogue& ModuleCatalogue();

#endif // VELT_DEVICE_CATALOGUE_H
