// The exports through which a host creates a device by name and deletes it again.
#include "device_names.h"
#include "host_call_guard.h"
#include "lumvex.h"
#include "module_exports.h"

#include <cstring>

Velt::Device* CreateDevice(const char* deviceName)
{
    // The exact name only: no case folding, no prefix, no extension.
    if (deviceName == nullptr || std::strcmp(deviceName, LumvexDeviceName) != 0)
        return nullptr;
    // Memory running out answers null, as an unknown name does.
    return GuardHostCall(static_cast<Velt::Device*>(nullptr), []() -> Velt::Device* { return new CLumvex(); });
}

void DeleteDevice(Velt::Device* device)
{
    // Destroys the device and all it owns; does not shut it down.
    Velt::DestroyDevice(device);
}
