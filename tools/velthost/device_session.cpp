#include "device_session.h"

#include "report.h"

#include <utility>

DeviceSession::DeviceSession(DeleteDeviceFn deleteDevice, Velt::Device* device, std::string deviceName)
    : deleteDevice(deleteDevice), device(device), name(std::move(deviceName))
{
}

DeviceSession::~DeviceSession()
{
    End();
}

Velt::Shutter* DeviceSession::Shutter()
{
    // The kind is asked, never guessed from the object: only a device that answers the
    // shutter kind was created as a Velt::Shutter.
    if (device == nullptr || device->GetDeviceType() != Velt::ShutterDeviceType)
        return nullptr;
    return static_cast<Velt::Shutter*>(device);
}

bool DeviceSession::End()
{
    if (device == nullptr)
        return true;
    bool ok = true;
    if (initialized) {
        initialized = false;
        const int code = device->Shutdown();
        if (code != Velt::DeviceOk) {
            ReportDeviceError(*device, "shutdown of " + name, code);
            ok = false;
        }
    }
    // The module that allocated the device frees it: its heap need not be ours.
    deleteDevice(device);
    device = nullptr;
    return ok;
}
