// The exports through which a host creates a device by name and deletes it again.
#include "device_names.h"
#include "module_exports.h"

Velt::Device* CreateDevice(const char* /*deviceName*/)
{
    return nullptr;
}

void DeleteDevice(Velt::Device* device)
{
    delete device;
}
