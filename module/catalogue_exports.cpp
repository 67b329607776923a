// The exports through which a host fills and lists the catalogue and asks for versions.
#include "device_catalogue.h"
#include "device_names.h"
#include "host_call_guard.h"
#include "module_exports.h"
#include "module_version.h"

#include <cstring>

// Every export answers without throwing: memory running out inside leaves the catalogue as
// it was and answers false, or nothing.

void InitializeModuleData()
{
    GuardHostCall([] { ModuleCatalogue().AddCatalogueEntry(LumvexDeviceName, LumvexCatalogueDescription); });
}

unsigned GetNumberOfDevices() { return static_cast<unsigned>(ModuleCatalogue().Count()); }

bool GetDeviceName(unsigned index, char* buffer, unsigned bufferLength)
{
    return GuardHostCall(false, [&] {
        const DeviceCatalogueEntry* entry = ModuleCatalogue().At(index);
        if (entry == nullptr || buffer == nullptr)
            return false;
        // A name is never cut: it fits with its terminating zero, or the call is refused.
        if (entry->name.size() >= bufferLength)
            return false;
        std::memcpy(buffer, entry->name.c_str(), entry->name.size() + 1);
        return true;
    });
}

bool GetDeviceDescription(const char* deviceName, char* buffer, unsigned bufferLength)
{
    return GuardHostCall(false, [&] {
        if (deviceName == nullptr || buffer == nullptr)
            return false;
        const DeviceCatalogueEntry* entry = ModuleCatalogue().FindByName(deviceName);
        // A length of 0 leaves no room for the terminating zero: refuse and write nothing.
        if (entry == nullptr || bufferLength == 0)
            return false;
        const std::size_t count =
            entry->description.size() < bufferLength ? entry->description.size() : std::size_t{bufferLength} - 1;
        std::memcpy(buffer, entry->description.data(), count);
        buffer[count] = '\0';
        return true;
    });
}

int GetModuleVersion() { return ModuleVersion; }

int GetDeviceInterfaceVersion() { return DeviceInterfaceVersion; }
