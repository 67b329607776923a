// The one device a velthost session drives, from its creation to its end: Shutdown when it
// was initialized, then DeleteDevice through the module that created it.
#ifndef VELTHOST_DEVICE_SESSION_H
#define VELTHOST_DEVICE_SESSION_H

#include "module_exports.h"

#include <string>

class DeviceSession {
public:
    // Takes over a device that the module's CreateDevice returned.
    DeviceSession(DeleteDeviceFn deleteDevice, Velt::Device* device, std::string deviceName);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    Velt::Device& Device() { return *device; }
    const std::string& Name() const { return name; }

    // The same object seen as a shutter, or null when the device says it is another kind.
    Velt::Shutter* Shutter();

    // Remembers whether the device needs a Shutdown before it is deleted.
    void SetInitialized(bool value) { initialized = value; }

    // Shuts the device down if it is initialized and deletes it; false when that Shutdown
    // failed (reported). Later calls do nothing.
    bool End();

private:
    DeleteDeviceFn deleteDevice;
    Velt::Device* device;
    std::string name;
    bool initialized = false;
};

#endif // VELTHOST_DEVICE_SESSION_H
